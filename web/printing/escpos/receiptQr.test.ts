// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { buildDraftInvoice, type ShopInvoice } from '@/counter/invoice';
import { decodeEscPos } from './decodeEscPos.testkit';
import { appendReceiptNativeEscPosTail, resolveInvoiceUpiUri, resolveNativePaymentQrEnabled } from './receiptQr';
import { renderThermalEscPosFromPreview, type PreviewCaptureTools } from './renderThermalEscPosFromPreview';

function invoice(extra: Omit<Partial<ShopInvoice>, 'pricing'> & { pricing?: object } = {}): ShopInvoice {
  const draft = buildDraftInvoice({
    cart: [{ id: 'tea', name: 'Tea', qty: 1, priceRupees: 100 }],
    taxRatePercent: 18,
    now: () => new Date('2025-04-01T10:00:00.000Z'),
  });
  const { pricing, ...rest } = extra;
  return {
    ...draft,
    orgName: 'Sharma Stores',
    billNumber: 'INV/25-26/000018',
    invoiceKind: 'TAX',
    paymentMethod: 'UPI',
    upiVpa: 'sharma@okaxis',
    showUpiQr: true,
    einvoice: null,
    ...rest,
    pricing: { ...draft.pricing, ...(pricing ?? {}) },
  } as ShopInvoice;
}

describe('payment link of a bill', () => {
  it.each([
    { name: 'a tax bill', extra: {}, uri: 'upi://pay?pa=sharma@okaxis&pn=Sharma%20Stores&am=118.00&cu=INR&tn=INV%2F25-26%2F000018' },
    { name: 'its own payee name', extra: { upiPayeeName: ' Sharma Kirana ' }, uri: 'upi://pay?pa=sharma@okaxis&pn=Sharma%20Kirana&am=118.00&cu=INR&tn=INV%2F25-26%2F000018' },
    { name: 'the UPI part of a split payment', extra: { pricing: { splitPayments: [{ method: 'CASH', amountRupees: 18 }, { method: 'UPI', amountRupees: 100 }] } }, uri: 'upi://pay?pa=sharma@okaxis&pn=Sharma%20Stores&am=100.00&cu=INR&tn=INV%2F25-26%2F000018' },
    { name: 'what is due after the wallet', extra: { pricing: { walletPaymentRupees: 18 } }, uri: 'upi://pay?pa=sharma@okaxis&pn=Sharma%20Stores&am=100.00&cu=INR&tn=INV%2F25-26%2F000018' },
    { name: 'a credit note', extra: { documentKind: 'CREDIT_NOTE' }, uri: null },
    { name: 'the QR turned off', extra: { showUpiQr: false }, uri: null },
    { name: 'an invalid UPI ID', extra: { upiVpa: 'not a vpa' }, uri: null },
  ] as const)('$name', ({ extra, uri }) => {
    expect(resolveInvoiceUpiUri(invoice(extra as Omit<Partial<ShopInvoice>, 'pricing'>))).toBe(uri);
  });

  it.each([
    { shop: { largeUpiQrOnReceipt: true }, device: {}, bill: {}, native: true },
    { shop: {}, device: { nativePaymentQr: true }, bill: {}, native: true },
    { shop: {}, device: {}, bill: {}, native: false },
    { shop: { shop: { largeUpiQrOnReceipt: true } }, device: {}, bill: {}, native: true },
    { shop: { largeUpiQrOnReceipt: true }, device: {}, bill: { showUpiQr: false }, native: false },
    { shop: { largeUpiQrOnReceipt: true }, device: {}, bill: { showUpiQr: false, einvoice: { irn: 'x', ackNo: null, signedQr: 'eyJ' } }, native: true },
  ])('native QR with shop $shop, device $device, bill $bill -> $native', ({ shop, device, bill, native }) => {
    expect(resolveNativePaymentQrEnabled(shop, device, invoice(bill as Omit<Partial<ShopInvoice>, 'pricing'>))).toBe(native);
  });

  it('prints the barcode, then the UPI QR holding the link, its ID and amount, then one cut', () => {
    const bill = invoice({ einvoice: { irn: 'IRN123', ackNo: null, signedQr: 'signed' } });
    const bytes = appendReceiptNativeEscPosTail(new Uint8Array(), {
      document: { billNumber: bill.billNumber, barcode: { value: '102526000018' } },
      invoice: bill,
      paperSize: '80mm',
      printerConfig: { autoCut: true, openCashDrawer: false },
      nativePaymentQr: true,
    });
    const decoded = decodeEscPos(bytes);
    expect(decoded.barcodes.map((b) => b.value)).toEqual(['102526000018']);
    expect(decoded.qrCodes.map((q) => q.data)).toEqual([resolveInvoiceUpiUri(bill), 'signed']);
    expect(decoded.lines.map((l) => l.text.trim())).toEqual(expect.arrayContaining(['Rs.118.00', 'sharma@okaxis', 'IRN123']));
  });

  it('asks the printer-drawn QR for the amount due, as the preview does', () => {
    const bill = invoice({ pricing: { walletPaymentRupees: 18 } });
    const bytes = appendReceiptNativeEscPosTail(new Uint8Array(), {
      document: { billNumber: bill.billNumber, barcode: null },
      invoice: bill,
      paperSize: '58mm',
      printerConfig: {},
      nativePaymentQr: true,
    });
    const decoded = decodeEscPos(bytes);
    expect(decoded.qrCodes[0]!.data).toContain('am=100.00');
    expect(decoded.lines.map((l) => l.text.trim())).toContain('Rs.100.00');
    expect(decoded.cuts).toHaveLength(1);
    expect(decoded.pulses).toHaveLength(0);
    expect(decoded.events.findIndex((e) => e.kind === 'barcode')).toBeLessThan(decoded.events.findIndex((e) => e.kind === 'qr'));
  });
});

describe('preview raster', () => {
  it('restores the hidden blocks, page classes and layout even when the capture fails', async () => {
    const element = document.createElement('div');
    element.innerHTML = '<div class="invoice-upi" style="display: grid">QR</div><div class="invoice-barcode">BC</div>';
    document.body.append(element);
    const seen: string[] = [];
    const tools: PreviewCaptureTools = {
      applyLayout: (paper) => seen.push(`apply:${paper}`),
      clearLayout: () => seen.push('clear'),
      capture: async () => {
        seen.push(`classes:${document.body.className}`);
        seen.push(`hidden:${(element.querySelector('.invoice-upi') as HTMLElement).style.display}:${(element.querySelector('.invoice-barcode') as HTMLElement).style.display}`);
        throw new Error('capture broke');
      },
    };
    await expect(
      renderThermalEscPosFromPreview({ element, thermalPaper: '80mm', paperSize: '80mm', printerConfig: {}, omitPaymentQrFromRaster: true, omitBillBarcodeFromRaster: true, tools }),
    ).rejects.toThrow('capture broke');
    expect(seen).toEqual(['apply:80mm', 'classes:printing-shop-invoice thermal-native-payment-qr', 'hidden:none:none', 'clear']);
    expect(document.body.className).toBe('');
    expect((element.querySelector('.invoice-upi') as HTMLElement).style.display).toBe('grid');
    expect((element.querySelector('.invoice-barcode') as HTMLElement).style.display).toBe('');
    element.remove();
  });
});
