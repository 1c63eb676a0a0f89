import { describe, expect, it } from 'vitest';
import { cartLineFromInventoryItem, type CartLine } from '@/counter/cart';
import { readInventoryItem } from '@/inventory/records';
import type { CatalogPricedItem } from '@/inventory/pricing';
import { alignProductPricingArrayToCart, pricedLineIndexForCartRow, productIndexByLineId } from './alignToCart';
import { cartLinePayAmounts } from './linePayAmounts';
import { computeCounterBillPricing } from './computeCounterBillPricing';
import { extendCatalogPricingForLineItemsGross } from './extendCatalogPricingForLineItemsGross';
import { priceCounterCart, type CounterCartPricingInput } from './priceCounterCart';

const template = { defaultTaxIncluded: false, useDecimalPlaces: true, discountBasis: 'subtotal' as const };

function cartLine(id: string, priceRupees: number, extra: Partial<CartLine> = {}): CartLine {
  return { id, name: id, qty: 1, priceRupees, ...extra };
}

const membershipLine = cartLine('__membership_upsell__', 499, { skipBillDiscounts: true, itemKind: 'SERVICE' });
const exchangeLine = cartLine('back', 300, { lineRole: 'EXCHANGE_IN' });

function priceCart(cart: CartLine[], extra: Partial<CounterCartPricingInput> = {}) {
  return priceCounterCart({ cart, invoiceKind: 'TAX', billTaxRatePercent: 0, template, ...extra });
}

describe('priceCounterCart', () => {
  it.each([
    { name: 'FIXED 30 a unit on 2 × 50', kind: 'FIXED', value: 30, off: 60 },
    { name: 'FIXED 60 a unit is capped at the line', kind: 'FIXED', value: 60, off: 100 },
    { name: 'PERCENT 150 counts as 100', kind: 'PERCENT', value: 150, off: 100 },
  ])('takes the catalogue discount of the line: $name', ({ kind, value, off }) => {
    const items = new Map<string, CatalogPricedItem>([['tee', { discountKind: kind, discountValue: value }]]);
    const p = priceCart([cartLine('a', 50, { qty: 2, inventoryItemId: 'tee' })], { catalogItems: items });
    expect(p.catalogDiscountRupees).toBe(off);
    expect(p.catalogLineDiscountRupees).toEqual([off]);
  });

  it('lays the previews onto the product lines and keeps exchange and membership lines out of every discount', () => {
    const cart = [cartLine('a', 100), membershipLine, exchangeLine, cartLine('b', 200)];
    const p = priceCart(cart, {
      offer: { offerDiscountRupees: 30, lineDiscountRupees: [10, 20], offerDetails: [{ name: 'Festive' }] },
      membership: { membershipDiscountRupees: 27, lineDiscountRupees: [9, 18] },
      membershipDiscountLabel: ' Gold 10% ',
      manualDiscountMode: 'percent',
      manualDiscountPercent: 10,
    });
    // Bill lines: a, membership, b (the exchange-in line has no bill line).
    expect(p.lines.map((l) => [l.offerLineDiscountRupees, l.membershipLineDiscountRupees, l.storeLineDiscountRupees])).toEqual([
      [10, 9, 10],
      [0, 0, 0],
      [20, 18, 20],
    ]);
    expect(p).toMatchObject({
      subtotalBeforeDiscountRupees: 799,
      offerDiscountRupees: 30,
      appliedOffers: [{ name: 'Festive' }],
      membershipDiscountRupees: 27,
      membershipDiscountLabel: 'Gold 10%',
      manualDiscountRupees: 30,
      manualDiscountMode: 'percent',
      exchangeCreditRupees: 300,
      totalRupees: 712,
    });
    expect(cartLinePayAmounts(cart, p.lines)).toEqual([71, 499, -300, 142]);
  });

  it('spreads a preview total when it did not answer for every product line', () => {
    const p = priceCart([cartLine('a', 60), cartLine('b', 40)], { offer: { offerDiscountRupees: 10, lineDiscountRupees: [10] } });
    expect(p.lines.map((l) => l.offerLineDiscountRupees)).toEqual([6, 4]);
  });

  it('prices a retail bill without tax and without tax included', () => {
    const p = priceCart([cartLine('a', 118)], {
      invoiceKind: 'RETAIL',
      billTaxRatePercent: 18,
      template: { ...template, defaultTaxIncluded: true },
    });
    expect(p).toMatchObject({ taxIncluded: false, gstRupees: 0, totalRupees: 118 });
  });

  it('uses the bill rate for items that set none, and the items own rate otherwise', () => {
    const items = new Map<string, CatalogPricedItem>([['food', { gstRatePercent: 5 }]]);
    const p = priceCart([cartLine('a', 100, { inventoryItemId: 'food' }), cartLine('b', 100)], {
      catalogItems: items,
      billTaxRatePercent: 18,
    });
    expect(p.taxLines?.map((t) => t.taxRatePercent)).toEqual([5, 18]);
    expect(p).toMatchObject({ gstRupees: 23, taxRatePercent: 5, totalRupees: 223 });
  });
});

describe('each line at its own rate at the counter', () => {
  // The counter prices its cart without the catalogue at hand: the rate must travel on the line.
  const item = (id: string, gst: number | null, sell = 10000) =>
    readInventoryItem({ id, name: id, sellPaise: sell, product: { id: `p-${id}`, name: id, gstRatePercent: gst } });
  const line = (id: string, gst: number | null, sell?: number) => {
    const stock = item(id, gst, sell);
    if (!stock) throw new Error('fixture');
    return cartLineFromInventoryItem(stock, null, { makeId: () => id });
  };

  it.each([
    { name: 'on top of the price', included: false, gst: 5, taxable: 100, total: 105 },
    { name: 'inside a tax-inclusive MRP', included: true, gst: 4.76, taxable: 95.24, total: 100 },
  ])('taxes a 5 % item $name with the bill rate at 0', ({ included, gst, taxable, total }) => {
    const p = priceCart([line('atta', 5)], { template: { ...template, defaultTaxIncluded: included } });
    expect(p.taxLines?.map((t) => t.taxRatePercent)).toEqual([5]);
    expect(p).toMatchObject({ gstRupees: gst, taxableRupees: taxable, totalRupees: total });
  });

  it('keeps a 0 % item untaxed, gives an item without a rate the bill rate, and taxes nothing on a retail bill', () => {
    const cart = [line('salt', 0), line('loose', null), line('oil', 5, 20000)];
    const p = priceCart(cart, { billTaxRatePercent: 18 });
    expect(p.taxLines?.map((t) => t.taxRatePercent)).toEqual([0, 18, 5]);
    expect(p.gstRupees).toBe(28);
    expect(priceCart(cart, { invoiceKind: 'RETAIL' }).gstRupees).toBe(0);
  });
});

describe('extendCatalogPricingForLineItemsGross', () => {
  const priced = computeCounterBillPricing({
    lines: [{ qty: 1, priceRupees: 100, catalogDiscountRupees: 0, gstRatePercent: 0, hsnSac: null, inventoryItemId: null, skipBillDiscounts: false }],
    invoiceKind: 'TAX',
  });

  it('bills cart lines that the priced lines came up short of', () => {
    const cart = [cartLine('a', 100), cartLine('b', 50), cartLine('back', 70, { lineRole: 'EXCHANGE_IN' })];
    expect(extendCatalogPricingForLineItemsGross(priced, cart)).toMatchObject({
      subtotalBeforeDiscountRupees: 150,
      afterCatalogDiscountRupees: 150,
      taxableRupees: 150,
      totalRupees: 150,
      totalPaise: '15000',
    });
  });

  it('leaves a bill within 0.02 of its cart alone', () => {
    expect(extendCatalogPricingForLineItemsGross(priced, [cartLine('a', 100.02)])).toBe(priced);
  });
});

describe('aligning per-line lists with the cart', () => {
  const cart = [cartLine('a', 1), membershipLine, exchangeLine, cartLine('b', 1)];

  it.each([
    { name: 'one entry per cart line stays as it is', values: ['A', 'M', 'X', 'B'], expected: ['A', 'M', 'X', 'B'] },
    { name: 'one entry per bill line skips the exchange-in line', values: ['A', 'M', 'B'], expected: ['A', 'M', '-', 'B'] },
    { name: 'one entry per product line skips membership and exchange', values: ['A', 'B'], expected: ['A', '-', '-', 'B'] },
    { name: 'a short list fills the rest', values: ['A'], expected: ['A', '-', '-', '-'] },
  ])('$name', ({ values, expected }) => {
    expect(alignProductPricingArrayToCart(cart, values, '-')).toEqual(expected);
  });

  it('finds the bill line and product position of a row', () => {
    expect([0, 1, 2, 3].map((row) => pricedLineIndexForCartRow(cart, row))).toEqual([0, 1, -1, 2]);
    expect([...productIndexByLineId(cart)]).toEqual([
      ['a', 0],
      ['b', 1],
    ]);
  });
});
