import { describe, expect, it } from 'vitest';
import { receiptLinePayAmountRupees, receiptLinePayAmountsRupees } from './linePayAmounts';
import { parsePricingJson } from './parsePricingJson';
import type { InvoicePricing } from './pricingTypes';
import { reconcileStoredPricingWithInvoiceLines, resolveReceiptBillTotalRupees } from './reconcileStoredPricing';
import { storedInvoiceTotalRupees } from './storedInvoiceTotal';

function record(fields: Partial<InvoicePricing>): InvoicePricing {
  const parsed = parsePricingJson({ subtotalRupees: 0, ...fields });
  if (!parsed) throw new Error('fixture must parse');
  return parsed;
}

describe('parsePricingJson', () => {
  it.each([
    ['malformed text', '{"subtotalRupees": 10,'],
    ['text of a list', '[1, 2]'],
    ['a number', 42],
    ['null', null],
    ['no subtotal', { gstRupees: 5 }],
    ['a text subtotal that is no number', { subtotalRupees: '12abc' }],
    ['an infinite subtotal', { subtotalRupees: Number.POSITIVE_INFINITY }],
  ])('reads %s as nothing', (_name, input) => {
    expect(parsePricingJson(input)).toBeNull();
  });

  it('fills the defaults of a bare record', () => {
    expect(parsePricingJson('{"subtotalRupees": 100, "gstRupees": 0.05}')).toEqual({
      subtotalRupees: 100,
      discountRupees: 0,
      discountPercent: 0,
      discountBasis: 'subtotal',
      taxableRupees: 100,
      gstRupees: 0.05,
      cgstRupees: 0.03,
      sgstRupees: 0.02,
      igstRupees: 0,
      taxIncluded: false,
      taxRatePercent: 0,
      roundOffRupees: 0,
    });
  });

  it('drops fields of the wrong kind and cleans the payment texts', () => {
    const parsed = parsePricingJson({
      subtotalRupees: 10,
      discountRupees: 'lots',
      discountBasis: 'whatever',
      supplyType: 'ABROAD',
      manualDiscountMode: 'PERCENT',
      taxLines: [{ taxableRupees: 10, gstRupees: 'x' }, 'junk', null],
      lineDiscountRupees: [1, 'x', null],
      appliedOffers: { name: 'not a list' },
      membershipSnapshot: ['not', 'an', 'object'],
      upiVpa: '   ',
      upiPayeeName: '  ',
      upiQrLabel: '  Pay here ',
      staffUpiId: ' s-1 ',
      showUpiQrOnInvoice: 'yes',
    });
    expect(parsed).toMatchObject({
      discountRupees: 0,
      discountBasis: 'subtotal',
      taxLines: [{ hsnSac: '00', taxableRupees: 10, gstRupees: 0 }],
      lineDiscountRupees: [1, 0, 0],
      upiPayeeName: null,
      upiQrLabel: 'Pay here',
      staffUpiId: 's-1',
    });
    for (const key of ['supplyType', 'manualDiscountMode', 'appliedOffers', 'membershipSnapshot', 'upiVpa', 'showUpiQrOnInvoice']) {
      expect(parsed).not.toHaveProperty(key);
    }
  });
});

describe('storedInvoiceTotalRupees', () => {
  it.each([
    {
      name: 'a line-priced rupee discount comes off after tax',
      pricing: { afterCatalogDiscountRupees: 100, taxableRupees: 100, gstRupees: 18, storeDiscountRupees: 18, manualDiscountMode: 'rupees' as const },
      total: 100,
    },
    {
      name: 'a percent discount is already in the taxable value and is not taken off again',
      pricing: {
        afterCatalogDiscountRupees: 100,
        taxableRupees: 90,
        gstRupees: 16.2,
        storeDiscountRupees: 10,
        manualDiscountRupees: 10,
        manualDiscountMode: 'percent' as const,
        discountPercent: 10,
        roundOffRupees: -0.2,
      },
      total: 106,
    },
    {
      name: 'an older record without the mode but with a percentage counts as percent',
      pricing: { afterCatalogDiscountRupees: 100, taxableRupees: 90, gstRupees: 0, manualDiscountRupees: 10, discountPercent: 10 },
      total: 90,
    },
    {
      name: 'an older rupee record falls back to the manual discount',
      pricing: { afterCatalogDiscountRupees: 100, taxableRupees: 100, gstRupees: 0, manualDiscountRupees: 30 },
      total: 70,
    },
    {
      name: 'single rate, discount on the total after tax',
      pricing: { subtotalRupees: 100, taxableRupees: 100, gstRupees: 18, discountRupees: 18, discountBasis: 'total' as const },
      total: 100,
    },
    {
      name: 'single rate with tax included',
      pricing: { subtotalRupees: 118, taxableRupees: 95, gstRupees: 17, discountRupees: 6, taxIncluded: true },
      total: 112,
    },
    {
      name: 'points and exchange credit come off, never below 0',
      pricing: { subtotalRupees: 100, taxableRupees: 100, gstRupees: 0, loyaltyRedeemValueRupees: 30, exchangeCreditRupees: 90 },
      total: 0,
    },
  ])('$name', ({ pricing, total }) => {
    expect(storedInvoiceTotalRupees(record(pricing))).toBe(total);
  });
});

describe('reconciling a stored record with its lines', () => {
  const lines = [{ qty: 1, priceRupees: 100 }, { qty: 1, priceRupees: 499 }];

  it('reads lines worth more than the record as a membership fee', () => {
    const pricing = record({ subtotalBeforeDiscountRupees: 100, afterCatalogDiscountRupees: 100, subtotalRupees: 100, taxableRupees: 100 });
    const reconciled = reconcileStoredPricingWithInvoiceLines(pricing, lines);
    expect(reconciled).toMatchObject({
      membershipEnrollmentFeeRupees: 499,
      subtotalBeforeDiscountRupees: 599,
      afterCatalogDiscountRupees: 599,
      subtotalRupees: 599,
      taxableRupees: 599,
    });
    expect(storedInvoiceTotalRupees(reconciled)).toBe(599);
  });

  it('lifts the taxable value to a larger stored total', () => {
    const pricing = record({ subtotalRupees: 599, taxableRupees: 599 });
    expect(reconcileStoredPricingWithInvoiceLines(pricing, lines, '62000').taxableRupees).toBe(620);
  });

  it('leaves an older bill that stored its gross despite a discount alone', () => {
    const pricing = record({ subtotalBeforeDiscountRupees: 599, subtotalRupees: 539, taxableRupees: 539, catalogDiscountRupees: 60 });
    expect(reconcileStoredPricingWithInvoiceLines(pricing, lines, 59900).taxableRupees).toBe(539);
    expect(resolveReceiptBillTotalRupees({ pricing, totalPaise: 59900, lines })).toBe(539);
  });

  it.each([
    { name: 'the stored total, even within the tolerance', totalPaise: '59901', expected: 599.01 },
    { name: 'a stored total that differs', totalPaise: '55000', expected: 550 },
    { name: 'the record when the stored total is junk', totalPaise: 'abc', expected: 599 },
  ])('a receipt prints $name', ({ totalPaise, expected }) => {
    const pricing = record({ subtotalRupees: 599, taxableRupees: 599 });
    expect(resolveReceiptBillTotalRupees({ pricing, totalPaise, lines })).toBe(expected);
  });

  it('a receipt without any total falls back to the lines it pays', () => {
    expect(resolveReceiptBillTotalRupees({ pricing: null, lines, linePayRupees: [100, 499] })).toBe(599);
  });
});

describe('receiptLinePayAmountRupees', () => {
  const lines = [
    { qty: 2, priceRupees: 50 },
    { id: '__membership_upsell__', qty: 1, priceRupees: 499, skipBillDiscounts: true },
    { qty: 1, priceRupees: 200 },
  ];

  it.each([
    {
      name: 'tax lines give taxable + tax; the membership line pays its gross',
      pricing: { taxLines: [{ taxableRupees: 90, gstRupees: 16.2 }, { taxableRupees: 499, gstRupees: 0 }, { taxableRupees: 200, gstRupees: 36 }] },
      expected: [106.2, 499, 236],
    },
    {
      name: 'tax lines of the discountable lines only are matched by position among them',
      pricing: { taxLines: [{ taxableRupees: 90, gstRupees: 0 }, { taxableRupees: 180, gstRupees: 0 }] },
      expected: [90, 499, 180],
    },
    {
      name: 'stored line discounts come off the gross',
      pricing: { lineDiscountRupees: [10, 0, 25] },
      expected: [90, 499, 175],
    },
    {
      name: 'catalogue line discounts when the record has a catalogue discount',
      pricing: { catalogDiscountRupees: 15, catalogLineDiscountRupees: [15, 0, 0] },
      expected: [85, 499, 200],
    },
  ])('$name', ({ pricing, expected }) => {
    const parsed = record(pricing as Partial<InvoicePricing>);
    expect(lines.map((line, i) => receiptLinePayAmountRupees(line, i, parsed, lines))).toEqual(expected);
    // The whole bill in one pass answers the same.
    expect(receiptLinePayAmountsRupees(lines, parsed)).toEqual(expected);
  });
});
