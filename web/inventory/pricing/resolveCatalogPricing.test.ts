import { describe, expect, it } from 'vitest';
import { resolveCatalogPricing, type CatalogPricingInput } from './resolveCatalogPricing';
import { enrichBillingProductCatalog } from './enrichBillingProductCatalog';

describe('resolveCatalogPricing', () => {
  const cases: {
    name: string;
    variant: CatalogPricingInput | null;
    product: CatalogPricingInput | null;
    bill?: number | null;
    expected: ReturnType<typeof resolveCatalogPricing>;
  }[] = [
    {
      name: 'variant PERCENT 0 inherits the product FIXED 50',
      variant: { discountKind: 'PERCENT', discountValue: 0, gstRatePercent: null },
      product: { discountKind: 'FIXED', discountValue: 50, gstRatePercent: 12 },
      expected: { discountKind: 'FIXED', discountValue: 50, gstRatePercent: 12, inheritedDiscount: true, inheritedGst: true },
    },
    {
      name: 'the variant discount and rate win over the product',
      variant: { discountKind: 'PERCENT', discountValue: '15', gstRatePercent: 5 },
      product: { discountKind: 'FIXED', discountValue: 50, gstRatePercent: 12 },
      bill: 18,
      expected: { discountKind: 'PERCENT', discountValue: 15, gstRatePercent: 5, inheritedDiscount: false, inheritedGst: false },
    },
    {
      name: 'a variant rate of 0 is its own rate, not a missing one',
      variant: { gstRatePercent: 0 },
      product: { gstRatePercent: 12 },
      bill: 18,
      expected: { discountKind: null, discountValue: 0, gstRatePercent: 0, inheritedDiscount: true, inheritedGst: false },
    },
    {
      name: 'no rate anywhere falls back to the bill default',
      variant: {},
      product: { discountKind: 'FIXED', discountValue: 'abc' },
      bill: 18,
      expected: { discountKind: null, discountValue: 0, gstRatePercent: 18, inheritedDiscount: true, inheritedGst: true },
    },
    {
      name: 'no rate and a bill default of 0 resolve to null',
      variant: null,
      product: null,
      bill: 0,
      expected: { discountKind: null, discountValue: 0, gstRatePercent: null, inheritedDiscount: true, inheritedGst: true },
    },
    {
      name: 'an unknown kind grants nothing',
      variant: { discountKind: 'percent', discountValue: 10 },
      product: null,
      expected: { discountKind: null, discountValue: 0, gstRatePercent: null, inheritedDiscount: true, inheritedGst: true },
    },
  ];
  it.each(cases)('$name', ({ variant, product, bill, expected }) => {
    expect(resolveCatalogPricing(variant, product, bill)).toEqual(expected);
  });
});

describe('enrichBillingProductCatalog', () => {
  const row = { id: 'p1', discountKind: null, discountValue: null, gstRatePercent: 5 };
  const list = { id: 'p1', discountKind: 'PERCENT', discountValue: 10, gstRatePercent: 12 };
  it.each([
    ['the discounted copy wins with its own rate', row, list, { discountKind: 'PERCENT', discountValue: 10, gstRatePercent: 12 }],
    ['the first copy wins when both grant a discount', { ...list, discountKind: 'FIXED', discountValue: 20 }, list, { discountKind: 'FIXED', discountValue: 20, gstRatePercent: 12 }],
    ['without a discount the first rate present is kept', row, { ...list, discountKind: null }, { discountKind: null, discountValue: null, gstRatePercent: 5 }],
    ['a missing first rate takes the second', { ...list, gstRatePercent: null }, { ...row, gstRatePercent: 28 }, { discountKind: 'PERCENT', discountValue: 10, gstRatePercent: 28 }],
  ] as const)('%s', (_name, first, second, expected) => {
    expect(enrichBillingProductCatalog<Record<string, unknown>>(first, second)).toMatchObject(expected);
  });

  it('is null without either copy, and keeps the other fields of the copies', () => {
    expect(enrichBillingProductCatalog(null, undefined)).toBeNull();
    expect(enrichBillingProductCatalog(null, list)).toEqual(list);
  });
});
