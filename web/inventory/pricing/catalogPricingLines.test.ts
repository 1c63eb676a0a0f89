import { describe, expect, it } from 'vitest';
import { buildClientCatalogPricingLines, cartCatalogDiscountSnapshot, type CatalogPricedItem } from './catalogPricingLines';

const items = new Map<string, CatalogPricedItem>([
  ['shirt', { discountKind: 'PERCENT', discountValue: 10, gstRatePercent: null, hsnSac: '6109', product: { gstRatePercent: 12 } }],
  ['bag', { discountKind: null, product: { discountKind: 'FIXED', discountValue: 90, gstRatePercent: null } }],
  ['pen', { product: null }],
]);

describe('buildClientCatalogPricingLines', () => {
  it.each([
    {
      name: 'the applied percentage is clamped to the catalogue one',
      line: { qty: 2, priceRupees: 100, inventoryItemId: 'shirt', catalogDiscountPercentApplied: 15 },
      expected: { catalogDiscountRupees: 20, gstRatePercent: 12, hsnSac: '6109' },
    },
    {
      name: 'a lowered percentage is honoured',
      line: { qty: 2, priceRupees: 100, inventoryItemId: 'shirt', catalogDiscountPercentApplied: 5 },
      expected: { catalogDiscountRupees: 10 },
    },
    {
      name: 'catalogue 90 plus extra 20 on a 100 line is capped at 100',
      line: { qty: 1, priceRupees: 100, inventoryItemId: 'bag', lineExtraDiscountRupees: 20 },
      expected: { catalogDiscountRupees: 100, gstRatePercent: 18 },
    },
    {
      name: 'a negative extra discount adds nothing',
      line: { qty: 1, priceRupees: 100, inventoryItemId: 'bag', lineExtraDiscountRupees: -20 },
      expected: { catalogDiscountRupees: 90 },
    },
    {
      name: 'the line HSN wins over the item',
      line: { qty: 1, priceRupees: 100, inventoryItemId: 'shirt', hsnSac: '6205' },
      expected: { hsnSac: '6205' },
    },
    {
      name: 'an unknown item uses the snapshot on the line with the bill rate',
      line: { qty: 3, priceRupees: 50, inventoryItemId: 'gone', catalogDiscountKind: 'FIXED', catalogDiscountValue: 5 },
      expected: { catalogDiscountRupees: 15, gstRatePercent: 18, hsnSac: null, inventoryItemId: 'gone' },
    },
    {
      name: 'a known item ignores a stale snapshot on the line',
      line: { qty: 1, priceRupees: 100, inventoryItemId: 'pen', catalogDiscountKind: 'FIXED', catalogDiscountValue: 5 },
      expected: { catalogDiscountRupees: 0, gstRatePercent: 18 },
    },
    {
      name: 'an exchange-in line becomes a skip line with rate 0',
      line: { qty: 1, priceRupees: 100, inventoryItemId: 'shirt', lineRole: 'EXCHANGE_IN' },
      expected: { catalogDiscountRupees: 0, gstRatePercent: 0, skipBillDiscounts: true },
    },
  ])('$name', ({ line, expected }) => {
    const [priced] = buildClientCatalogPricingLines([line], items, 18);
    expect(priced).toMatchObject(expected);
  });

  it('carries 0 when no rate resolves and the bill default is 0', () => {
    const [priced] = buildClientCatalogPricingLines([{ qty: 1, priceRupees: 10, inventoryItemId: 'pen' }], items, 0);
    expect(priced?.gstRatePercent).toBe(0);
  });

  it('accepts a plain record and never reads inherited keys', () => {
    const priced = buildClientCatalogPricingLines(
      [
        { qty: 1, priceRupees: 100, inventoryItemId: 'bag' },
        { qty: 1, priceRupees: 100, inventoryItemId: 'constructor' },
      ],
      { bag: items.get('bag') },
      null,
    );
    expect(priced.map((p) => [p.catalogDiscountRupees, p.gstRatePercent])).toEqual([
      [90, 0],
      [0, 0],
    ]);
  });
});

describe('cartCatalogDiscountSnapshot', () => {
  it.each([
    [{ discountKind: 'PERCENT', discountValue: 10 }, null, { catalogDiscountKind: 'PERCENT', catalogDiscountValue: 10, catalogDiscountPercentApplied: 10 }],
    [{ discountKind: 'PERCENT', discountValue: 0 }, { discountKind: 'FIXED', discountValue: 50 }, { catalogDiscountKind: 'FIXED', catalogDiscountValue: 50 }],
    [null, { discountKind: 'FIXED', discountValue: 0 }, {}],
  ])('%o over %o', (variant, product, expected) => {
    expect(cartCatalogDiscountSnapshot(variant, product)).toEqual(expected);
  });
});
