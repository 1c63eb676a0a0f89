/**
 * Generated counter bills for the property tests of pricing, receipts, reprints and
 * returns: carts of whole and weighed lines, catalogue discounts, lines without bill
 * discounts, a membership sale line, offer and membership previews, a percent or rupee
 * store discount, tax or retail bills, tax included or on top, paise or whole rupees.
 */
import fc from 'fast-check';
import type { CartLine } from '@/counter/cart';
import { MEMBERSHIP_UPSELL_LINE_ID } from '@/customers/membership';
import type { CatalogPricedItem } from '@/inventory/pricing';
import type { CounterCartPricingInput } from './priceCounterCart';

const RATES = [0, 3, 5, 12, 18, 28];

/** Runs of a property: bounded by default, larger with KX_FULL=1. */
export function propertyRuns(bounded: number, full = bounded * 10): { numRuns: number } {
  return { numRuns: process.env.KX_FULL === '1' ? full : bounded };
}

/** The time a property test may take: a few seconds' worth bounded, minutes with KX_FULL=1. */
export const PROPERTY_TIMEOUT_MS = process.env.KX_FULL === '1' ? 600_000 : 30_000;

const rupeesOf = (paise: number) => paise / 100;

const productLineArb = fc.record({
  qtyMilli: fc.oneof(fc.integer({ min: 1, max: 6 }).map((q) => q * 1000), fc.integer({ min: 1, max: 5_000 })),
  pricePaise: fc.oneof(fc.integer({ min: 0, max: 20_000 }), fc.integer({ min: 100, max: 500_000 })),
  rateIndex: fc.integer({ min: 0, max: 5 }),
  catalogue: fc.oneof(
    fc.constant(null),
    fc.record({ kind: fc.constant('PERCENT' as const), value: fc.integer({ min: 1, max: 60 }) }),
    fc.record({ kind: fc.constant('FIXED' as const), value: fc.integer({ min: 1, max: 5_000 }).map(rupeesOf) }),
  ),
  skip: fc.integer({ min: 0, max: 9 }).map((n) => n === 0),
});

export interface GeneratedBill {
  cart: CartLine[];
  pricing: CounterCartPricingInput;
}

export const counterBillArb: fc.Arbitrary<GeneratedBill> = fc
  .record({
    lines: fc.array(productLineArb, { minLength: 1, maxLength: 8 }),
    membership: fc.option(fc.record({ at: fc.nat(), feePaise: fc.integer({ min: 0, max: 200_000 }) }), { freq: 4 }),
    retail: fc.boolean(),
    included: fc.boolean(),
    decimals: fc.boolean(),
    billRate: fc.constantFrom(0, 5, 12, 18, 28),
    offerPerLine: fc.option(fc.array(fc.integer({ min: 0, max: 20_000 }).map(rupeesOf), { minLength: 8, maxLength: 8 }), { freq: 3 }),
    offerTotal: fc.oneof(fc.constant(0), fc.integer({ min: 0, max: 30_000 }).map(rupeesOf)),
    membershipTotal: fc.oneof(fc.constant(0), fc.integer({ min: 0, max: 30_000 }).map(rupeesOf)),
    mode: fc.constantFrom('percent' as const, 'rupees' as const),
    percent: fc.oneof(fc.constantFrom(0, 5, 10, 12.5), fc.integer({ min: 0, max: 10_000 }).map((c) => c / 100)),
    rupeesOff: fc.oneof(fc.constant(0), fc.integer({ min: 0, max: 100_000 }).map(rupeesOf)),
  })
  .map((g): GeneratedBill => {
    const items = new Map<string, CatalogPricedItem>();
    const cart: CartLine[] = g.lines.map((line, i) => {
      items.set(`item-${i}`, {
        discountKind: line.catalogue?.kind ?? null,
        discountValue: line.catalogue?.value ?? 0,
        gstRatePercent: RATES[line.rateIndex] ?? 18,
        hsnSac: '6109',
      });
      return {
        id: `line-${i}`,
        name: `Item ${i}`,
        qty: line.qtyMilli / 1000,
        priceRupees: rupeesOf(line.pricePaise),
        inventoryItemId: `item-${i}`,
        ...(line.skip ? { skipBillDiscounts: true } : {}),
      };
    });
    if (g.membership) {
      cart.splice(g.membership.at % (cart.length + 1), 0, {
        id: MEMBERSHIP_UPSELL_LINE_ID,
        name: 'Yearly membership',
        qty: 1,
        priceRupees: rupeesOf(g.membership.feePaise),
        skipBillDiscounts: true,
        itemKind: 'SERVICE',
      });
    }
    const products = g.lines.length;
    return {
      cart,
      pricing: {
        cart,
        catalogItems: items,
        invoiceKind: g.retail ? 'RETAIL' : 'TAX',
        billTaxRatePercent: g.billRate,
        template: { defaultTaxIncluded: g.included, useDecimalPlaces: g.decimals, discountBasis: 'subtotal' },
        offer: g.offerPerLine
          ? { offerDiscountRupees: g.offerPerLine.slice(0, products).reduce((a, b) => a + b, 0), lineDiscountRupees: g.offerPerLine.slice(0, products) }
          : { offerDiscountRupees: g.offerTotal },
        membership: { membershipDiscountRupees: g.membershipTotal },
        manualDiscountMode: g.mode,
        manualDiscountPercent: g.percent,
        manualDiscountRupees: g.rupeesOff,
      },
    };
  });
