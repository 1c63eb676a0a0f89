import { describe, expect, it } from 'vitest';
import { computeCounterBillPricing, type CounterBillPricingInput } from './computeCounterBillPricing';
import { splitGstPaise, splitGstRupees } from './gstSplit';
import { parsePricingJson } from './parsePricingJson';
import type { BillPricingLine } from './pricingTypes';
import { spreadDiscountOverLines } from './spreadDiscountOverLines';
import { storedInvoiceTotalRupees } from './storedInvoiceTotal';

function line(priceRupees: number, extra: Partial<BillPricingLine> = {}): BillPricingLine {
  return {
    qty: 1,
    priceRupees,
    catalogDiscountRupees: 0,
    gstRatePercent: 18,
    hsnSac: null,
    inventoryItemId: null,
    skipBillDiscounts: false,
    ...extra,
  };
}

function price(lines: BillPricingLine[], extra: Partial<CounterBillPricingInput> = {}) {
  return computeCounterBillPricing({ lines, invoiceKind: 'TAX', ...extra });
}

describe('worked bills', () => {
  it.each([
    {
      name: '₹118 with 18 % included: taxable 100, tax 18 split 9/9',
      actual: () => price([line(118)], { taxIncluded: true }),
      expected: { taxableRupees: 100, gstRupees: 18, cgstRupees: 9, sgstRupees: 9, totalRupees: 118, roundOffRupees: 0 },
    },
    {
      name: '₹99.99 with 18 % on top pays 117.99 and is rounded down to 117 with paise shown',
      actual: () => ({ ...price([line(99.99)]), pay: price([line(99.99)]).lines[0]?.payAmountRupees }),
      expected: { taxableRupees: 99.99, gstRupees: 18, pay: 117.99, totalRupees: 117, roundOffRupees: -0.99, totalPaise: '11700' },
    },
    {
      name: '₹99.99 with 18 % on top is ₹118 in whole rupees, the round-off kept',
      actual: () => price([line(99.99)], { useDecimalPlaces: false }),
      expected: { totalRupees: 118, roundOffRupees: 0.01, totalPaise: '11800' },
    },
    {
      name: 'tax of ₹0.05 splits 0.03 central and 0.02 state',
      actual: () => splitGstRupees(0.05, 'INTRA'),
      expected: { cgstRupees: 0.03, sgstRupees: 0.02, igstRupees: 0 },
    },
    {
      name: '5 paise of tax split in paise: 2 central and 3 state',
      actual: () => splitGstPaise(5n, 'INTRA'),
      expected: { cgstPaise: 2n, sgstPaise: 3n, igstPaise: 0n },
    },
    {
      name: 'between states all tax is integrated',
      actual: () => splitGstRupees(0.05, 'INTER'),
      expected: { cgstRupees: 0, sgstRupees: 0, igstRupees: 0.05 },
    },
    {
      name: '10 % store discount over lines of 60 and 40 takes 6 and 4',
      actual: () => {
        const p = price([line(60, { gstRatePercent: 0 }), line(40, { gstRatePercent: 0 })], {
          manualDiscountMode: 'percent',
          manualDiscountPercent: 10,
        });
        return { shares: p.lines.map((l) => l.storeLineDiscountRupees), totalRupees: p.totalRupees };
      },
      expected: { shares: [6, 4], totalRupees: 90 },
    },
    {
      name: 'a spread of 10 over 33.33, 33.33, 33.34 leaves the remainder to the last line',
      actual: () => ({ shares: spreadDiscountOverLines([33.33, 33.33, 33.34], 10) }),
      expected: { shares: [3.33, 3.33, 3.34] },
    },
    {
      name: '₹80 off a ₹50 bill charges nothing',
      actual: () => price([line(50, { gstRatePercent: 0 })], { manualDiscountRupees: 80 }),
      expected: { totalRupees: 0, taxableRupees: 0, storeDiscountRupees: 50 },
    },
    {
      name: '₹80 off a ₹50 bill with tax included charges nothing either',
      actual: () => price([line(50)], { manualDiscountRupees: 80, taxIncluded: true }),
      expected: { totalRupees: 0, roundOffRupees: 0 },
    },
    {
      name: 'a retail bill carries no tax whatever the line rates',
      actual: () => price([line(100, { gstRatePercent: 18 }), line(50, { gstRatePercent: 28 })], { invoiceKind: 'RETAIL' }),
      expected: { gstRupees: 0, cgstRupees: 0, sgstRupees: 0, taxRatePercent: 0, taxableRupees: 150, totalRupees: 150 },
    },
  ])('$name', ({ actual, expected }) => {
    expect(actual()).toMatchObject(expected);
  });
});

describe('computeCounterBillPricing', () => {
  it('gives a line without bill discounts no offer, membership or store share', () => {
    const p = price([line(100), line(500, { skipBillDiscounts: true, catalogDiscountRupees: 50 })], {
      offerDiscountRupees: 30,
      membershipDiscountRupees: 20,
      manualDiscountMode: 'percent',
      manualDiscountPercent: 10,
    });
    const skip = p.lines[1];
    expect(skip).toMatchObject({ catalogDiscountRupees: 0, offerLineDiscountRupees: 0, membershipLineDiscountRupees: 0, storeLineDiscountRupees: 0 });
    // The percent base leaves the skip line out: 10 % of 100.
    expect(p.lines[0]).toMatchObject({ offerLineDiscountRupees: 30, membershipLineDiscountRupees: 20, storeLineDiscountRupees: 10 });
    expect(p.discountRupees).toBe(60);
  });

  it('takes a rupee store discount off before tax, lowering the taxable value and tax', () => {
    const p = price([line(100)], { manualDiscountRupees: 18 });
    expect(p).toMatchObject({ taxableRupees: 82, gstRupees: 14.76, totalRupees: 96, storeDiscountRupees: 18, storeDiscountBeforeTax: true });
    expect(p.lines[0]?.storeLineDiscountRupees).toBe(18);
    expect(p.lineDiscountRupees).toEqual([18]);
  });

  it('spreads a percent store discount before tax and counts it in the line discounts', () => {
    const p = price([line(100, { catalogDiscountRupees: 10 })], { manualDiscountMode: 'percent', manualDiscountPercent: 10 });
    expect(p).toMatchObject({ taxableRupees: 81, gstRupees: 14.58, totalRupees: 95, discountPercent: 10 });
    expect(p.lineDiscountRupees).toEqual([19]);
    expect(p.catalogLineDiscountRupees).toEqual([10]);
  });

  it('caps per-line preview amounts at the line and records what the lines took', () => {
    const p = price([line(40, { gstRatePercent: 0 }), line(60, { gstRatePercent: 0 })], {
      offerDiscountRupees: 999,
      offerLineDiscountRupees: [50, 10],
    });
    expect(p.lines.map((l) => l.offerLineDiscountRupees)).toEqual([40, 10]);
    expect(p.offerDiscountRupees).toBe(50);
    expect(p.totalRupees).toBe(50);
  });

  it('spreads the whole amount when the lines can take it, so the bill adds up', () => {
    // 0.29 over 0.10 × 3 and 0.01: the shares round down and the two spare paise go to the largest remainders.
    const lines = [0.1, 0.1, 0.1, 0.01].map((p) => line(p, { gstRatePercent: 0 }));
    const p = price(lines, { offerDiscountRupees: 0.29, taxIncluded: true });
    expect(p.lines.map((l) => l.offerLineDiscountRupees)).toEqual([0.09, 0.09, 0.1, 0.01]);
    expect(p.offerDiscountRupees).toBe(0.29);
    expect(p.lines.every((l) => l.payAmountRupees >= 0)).toBe(true);
  });

  it('gives each tax line its own split and the bill the sum of them, so the columns add up', () => {
    const p = price([line(0.28, { gstRatePercent: 18 }), line(0.28, { gstRatePercent: 18 })]);
    // 0.05 tax per line → 0.03 + 0.02 each; the bill's 0.10 → 0.06 + 0.04.
    expect(p.taxLines?.map((t) => [t.cgstRupees, t.sgstRupees])).toEqual([[0.03, 0.02], [0.03, 0.02]]);
    expect([p.cgstRupees, p.sgstRupees]).toEqual([0.06, 0.04]);
    expect(p.taxLines?.[0]?.hsnSac).toBe('00');
  });

  it.each([
    { name: 'whole-rupee bill rounded up', input: { useDecimalPlaces: false }, price: 117.5 },
    { name: 'paise bill rounded down', input: { useDecimalPlaces: true }, price: 117.5 },
    { name: 'percent discount already in the lines', input: { manualDiscountMode: 'percent' as const, manualDiscountPercent: 12.5 }, price: 240 },
    { name: 'rupee discount before tax', input: { manualDiscountRupees: 33.3 }, price: 240 },
  ])('reads back from its stored record as charged: $name', ({ input, price: unit }) => {
    const p = price([line(unit, { gstRatePercent: 0 }), line(19.99, { gstRatePercent: 5 })], input);
    const stored = parsePricingJson(JSON.stringify(p));
    expect(stored).not.toBeNull();
    expect(storedInvoiceTotalRupees(stored!)).toBe(p.totalRupees);
  });
});
