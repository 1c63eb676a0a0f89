import { describe, expect, it } from 'vitest';
import { projectInvoiceToShopInvoice, type ProjectClientInvoice } from './projectInvoice';

function invoice(extra: Partial<ProjectClientInvoice> = {}): ProjectClientInvoice {
  return {
    id: 'i1',
    billNumber: 'P-1',
    clientName: 'PWD Division 3',
    clientPhone: null,
    clientGstin: null,
    paymentMethod: null,
    notes: null,
    itemsJson: JSON.stringify([{ name: 'Plaster', qty: 2, priceRupees: 150.5 }, { name: 'Putty', qty: 1, priceRupees: 99, unit: 'bag' }]),
    pricingJson: null,
    totalPaise: null,
    gstPaise: null,
    createdAt: '2026-02-01T10:00:00.000Z',
    createdBy: null,
    organization: null,
    ...extra,
  };
}

const totalBasis = { subtotalRupees: 1180, discountRupees: 50, discountPercent: 0, discountBasis: 'total', taxableRupees: 1000, gstRupees: 180, taxIncluded: false, taxRatePercent: 18, roundOffRupees: 0 };

describe('projectInvoiceToShopInvoice', () => {
  it('adds up the lines of a record without pricing, with no tax', () => {
    const out = projectInvoiceToShopInvoice(invoice(), {});
    expect(out.totalPaise).toBe('40000');
    expect(out.gstPaise).toBeUndefined();
    expect(out.items[1]).toEqual({ name: 'Putty', qty: 1, priceRupees: 99, unit: 'bag' });
  });

  it('takes a discount on the total after tax from the pricing record', () => {
    const out = projectInvoiceToShopInvoice(invoice({ pricingJson: totalBasis }), {});
    expect(out.totalPaise).toBe('113000');
    expect(out.gstPaise).toBe('18000');
  });

  it('keeps the stored total and tax', () => {
    const out = projectInvoiceToShopInvoice(invoice({ pricingJson: totalBasis, totalPaise: '123456', gstPaise: 7 }), {});
    expect(out.totalPaise).toBe('123456');
    expect(out.gstPaise).toBe('7');
  });

  it.each([
    [{}, {}, 'Organization', null],
    [{}, { orgName: 'Kapoor Constructions', cashierName: 'Ravi' }, 'Kapoor Constructions', 'Ravi'],
    [{ organization: { name: 'Own Org' }, createdBy: { name: 'Vikram' } }, { orgName: 'Other', cashierName: 'Ravi' }, 'Own Org', 'Vikram'],
  ])('names the shop and author from %o and %o', (extra, context, orgName, cashier) => {
    const out = projectInvoiceToShopInvoice(invoice(extra), context);
    expect(out.orgName).toBe(orgName);
    expect(out.cashierName).toBe(cashier);
  });

  it.each([
    [null, 'CASH'],
    ['CHEQUE', 'CHEQUE'],
    ['OTHER', 'OTHER'],
    ['BANK', 'BANK'],
  ])('keeps the payment method %s', (method, expected) => {
    expect(projectInvoiceToShopInvoice(invoice({ paymentMethod: method }), {}).paymentMethod).toBe(expected);
  });

  it('reads a broken line list as no lines', () => {
    const out = projectInvoiceToShopInvoice(invoice({ itemsJson: '{not json' }), {});
    expect(out.items).toEqual([]);
    expect(out.totalPaise).toBe('0');
  });
});
