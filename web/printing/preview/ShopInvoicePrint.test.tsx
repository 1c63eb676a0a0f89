import { render } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { buildDraftInvoice } from '@/counter/invoice';
import { resolveShopInvoiceTemplate } from '@/counter/settings';
import { ActiveOrgModulesProvider } from '@/foundation/org';
import { InvoicePreviewRoot, receiptPrintIdentity, ShopInvoicePrint } from '@/printing';

// Rendering a whole bill takes a while on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

const settings = { shop: { taxInvoice: { gstin: '08ABCDE1234F1Z5', paperSize: '80mm' } } };
const invoice = {
  ...buildDraftInvoice({
    cart: [{ id: 'a', name: 'Tea', qty: 2, priceRupees: 50, hsnSac: '0902' }],
    taxRatePercent: 18,
    billNumber: 'INV/25-26/000018',
    orgName: 'Sharma Stores',
    paymentMethod: 'UPI',
    now: () => new Date('2025-06-01T10:00:00Z'),
  }),
  upiVpa: 'sharmastores@okaxis',
};

function mount(paperSize: '80mm' | 'A4') {
  const template = { ...resolveShopInvoiceTemplate('Sharma Stores', settings, 'TAX'), paperSize };
  return render(
    <InvoicePreviewRoot paperSize={paperSize} printIdentity={receiptPrintIdentity(invoice)}>
      <ShopInvoicePrint invoice={invoice} template={template} />
    </InvoicePreviewRoot>,
  );
}

describe('ShopInvoicePrint', () => {
  it('shows a roll receipt with its QR and barcode in the capture root', () => {
    const { container } = mount('80mm');
    const root = container.querySelector('#shop-invoice-preview-content') as HTMLElement;
    expect(root.dataset).toMatchObject({ receiptPreviewRoot: 'true', receiptPrintIdentity: 'TAX:INV/25-26/000018:11800', paperWidthMm: '80' });
    expect(root.style.width).toBe('80mm');
    expect(root.textContent).toContain('SGST (9.00%)');
    expect(root.querySelector('.invoice-upi svg path')).not.toBeNull();
    expect(root.querySelector('.invoice-barcode svg rect')).not.toBeNull();
    expect(root.textContent).toContain('102526000018');
  });

  it("shows the payment QR where the active shop prints it: large at the foot when the shop asks", () => {
    const template = resolveShopInvoiceTemplate('Sharma Stores', settings, 'TAX');
    const cases = [
      { shop: {}, large: false, size: '96' },
      { shop: { largeUpiQrOnReceipt: true }, large: true, size: '128' },
    ];
    for (const { shop, large, size } of cases) {
      const active = { businessType: 'SHOP', enabledModules: {}, settings: { shop: { ...settings.shop, ...shop } } };
      const { container, unmount } = render(
        <ActiveOrgModulesProvider value={active}>
          <ShopInvoicePrint invoice={invoice} template={template} />
        </ActiveOrgModulesProvider>,
      );
      const qr = container.querySelectorAll('.invoice-upi');
      expect(qr).toHaveLength(1);
      expect(qr[0]!.classList.contains('large')).toBe(large);
      expect(qr[0]!.querySelector('svg')?.getAttribute('width')).toBe(size);
      unmount();
    }
  });

  it('lays a tax bill on A4 out as the GST invoice', () => {
    const { container } = mount('A4');
    const root = container.querySelector('#shop-invoice-preview-content') as HTMLElement;
    expect(root.style.width).toBe('210mm');
    expect(root.textContent).toContain('TAX INVOICE');
    expect(root.textContent).toContain('Rupees One Hundred Eighteen Only');
    expect(root.textContent).toContain('Add : CGST');
  });
});
