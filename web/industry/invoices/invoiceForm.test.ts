import { describe, expect, it } from 'vitest';
import { billedLines, defaultInvoiceTaxRate, invoicePricing, invoiceRequest, type InvoiceFormState } from './invoiceForm';

const form = (extra: Partial<InvoiceFormState> = {}): InvoiceFormState => ({
  clientName: '  ', clientPhone: '', clientGstin: '', paymentMethod: 'CHEQUE', notes: ' ', discount: '', taxRate: '', taxIncluded: false,
  lines: [
    { name: ' Plaster ', qty: '2', priceRupees: '150.5', unit: ' sqft ' },
    { name: 'Free visit', qty: '1', priceRupees: '0', unit: '' },
    { name: '   ', qty: '1', priceRupees: '500', unit: '' },
  ],
  ...extra,
});

describe('client invoice form', () => {
  it('bills lines with a description, at their rate even when it is 0', () => {
    expect(billedLines(form().lines)).toEqual([
      { name: 'Plaster', qty: 2, priceRupees: 150.5, unit: 'sqft' },
      { name: 'Free visit', qty: 1, priceRupees: 0 },
    ]);
  });

  it('sends blank figures as 0 and a blank client as null', () => {
    const body = invoiceRequest(form());
    expect(body).toMatchObject({ clientName: null, notes: null, discountRupees: 0, taxRatePercent: 0, paymentMethod: 'CHEQUE' });
    expect(body.items).toHaveLength(2);
  });

  it('prices at one rate with the counter pricing', () => {
    expect(invoicePricing(form({ taxRate: '18' })).totalPaise).toBe('35500'); // ₹355.18 taken down to the rupee
    expect(invoicePricing(form({ taxRate: '18', taxIncluded: true })).totalPaise).toBe('30100');
  });

  it.each([[0, 18], [null, 18], [5, 5]])('a template rate of %s shows %s', (rate, shown) => {
    expect(defaultInvoiceTaxRate(rate)).toBe(shown);
  });
});
