import { fireEvent, render, renderHook, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { InvoiceKindSelector } from './InvoiceKindSelector';
import { invoiceKindApiBase, useInvoiceKindPaths } from './invoiceKindPaths';
import { LAST_COMPLETED_BILL_KEY, readLastCompletedBillId, writeLastCompletedBillId } from './lastCompletedBill';

vi.mock('next/navigation', () => ({
  usePathname: () => '/shop/b/_/invoices',
  useRouter: () => ({ push: vi.fn() }),
}));

afterEach(() => sessionStorage.clear());

describe('invoice kinds', () => {
  it.each([
    ['TAX', '/api/v1/shop/tax-invoices', '/shop/b/_/invoices/settings', '/shop/b/_/invoices/new', '/shop/b/_/invoices', '/shop/b/_/invoices/s-1'],
    ['RETAIL', '/api/v1/shop/retail-invoices', '/shop/b/_/invoices/settings/retail', '/shop/b/_/invoices/retail/new', '/shop/b/_/invoices/retail', '/shop/b/_/invoices/retail/s-1'],
    ['anything', '/api/v1/shop/tax-invoices', '/shop/b/_/invoices/settings', '/shop/b/_/invoices/new', '/shop/b/_/invoices', '/shop/b/_/invoices/s-1'],
  ])('%s bills live at their own cloud and page paths', (kind, api, settings, newBill, list, detail) => {
    expect(invoiceKindApiBase(kind)).toBe(api);
    const { result } = renderHook(() => useInvoiceKindPaths(kind));
    expect([result.current.settings, result.current.newBill, result.current.list, result.current.detail('s-1')]).toEqual([
      settings,
      newBill,
      list,
      detail,
    ]);
  });

  it('offers retail bills only when the shop may see them', () => {
    const onChange = vi.fn();
    const { rerender } = render(<InvoiceKindSelector kind="TAX" showRetail={false} onChange={onChange} />);
    expect(screen.getAllByRole('button').map((b) => b.textContent)).toEqual(['Tax / GST Invoice']);
    rerender(<InvoiceKindSelector kind="TAX" showRetail onChange={onChange} />);
    fireEvent.click(screen.getByRole('button', { name: 'Retail Invoice' }));
    expect(onChange).toHaveBeenCalledWith('RETAIL');
    expect(screen.getByRole('button', { name: 'Tax / GST Invoice' }).getAttribute('aria-pressed')).toBe('true');
  });

  it('links to each kind when given its page', () => {
    render(<InvoiceKindSelector kind="RETAIL" showRetail taxHref="/shop/b/_/invoices/new" retailHref="/shop/b/_/invoices/retail/new" />);
    expect(screen.getByRole('link', { name: 'Retail Invoice' }).getAttribute('aria-current')).toBe('page');
    expect(screen.getByRole('link', { name: 'Tax / GST Invoice' }).getAttribute('href')).toBe('/shop/b/_/invoices/new');
  });
});

describe('last completed bill', () => {
  it('is remembered for the tab and reads as nothing when unset', () => {
    expect(readLastCompletedBillId()).toBeNull();
    writeLastCompletedBillId('s-42');
    expect(sessionStorage.getItem(LAST_COMPLETED_BILL_KEY)).toBe('s-42');
    expect(readLastCompletedBillId()).toBe('s-42');
  });
});
