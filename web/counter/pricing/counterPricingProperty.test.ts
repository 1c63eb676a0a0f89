import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { rupeesToPaise } from '@/foundation/money';
import { computeCounterBillPricing } from './computeCounterBillPricing';
import { PROPERTY_TIMEOUT_MS, propertyRuns } from './counterCarts.testkit';
import { oraclePrice, type OracleInput } from './counterPricingOracle.testkit';
import { parsePricingJson } from './parsePricingJson';
import { storedInvoiceTotalRupees } from './storedInvoiceTotal';

const rupees = (paise: bigint) => Number(paise) / 100;

const lineArb = fc.record({
  qtyMilli: fc.oneof(fc.bigInt({ min: 1n, max: 20n }).map((q) => q * 1000n), fc.bigInt({ min: 1n, max: 25_000n }), fc.bigInt({ min: -3000n, max: 0n })),
  pricePaise: fc.oneof(fc.bigInt({ min: 0n, max: 50_000n }), fc.bigInt({ min: 0n, max: 5_000_000n }), fc.bigInt({ min: -10_000n, max: 0n })),
  catalogPaise: fc.oneof(fc.constant(0n), fc.bigInt({ min: 0n, max: 200_000n })),
  rateCenti: fc.constantFrom(0n, 25n, 300n, 500n, 1200n, 1800n, 2800n),
  skip: fc.integer({ min: 0, max: 9 }).map((n) => n < 2),
});

const inputArb: fc.Arbitrary<OracleInput> = fc
  .record({
    lines: fc.array(lineArb, { minLength: 0, maxLength: 12 }),
    retail: fc.boolean(),
    included: fc.boolean(),
    useDecimalPlaces: fc.boolean(),
    offerPaise: fc.oneof(fc.constant(0n), fc.bigInt({ min: 0n, max: 300_000n })),
    offerPerLine: fc.option(fc.array(fc.bigInt({ min: -500n, max: 100_000n }), { minLength: 12, maxLength: 12 })),
    membershipPaise: fc.oneof(fc.constant(0n), fc.bigInt({ min: 0n, max: 300_000n })),
    mode: fc.constantFrom('percent' as const, 'rupees' as const),
    percentCenti: fc.oneof(fc.constantFrom(0n, 500n, 1000n, 1250n, 10000n), fc.bigInt({ min: 0n, max: 10_000n })),
    storeRupeePaise: fc.oneof(fc.constant(0n), fc.bigInt({ min: 0n, max: 500_000n })),
  })
  .map((input) => ({
    ...input,
    offerPerLine: input.offerPerLine ? input.offerPerLine.slice(0, input.lines.length) : null,
  }));

function priceWithModule(input: OracleInput) {
  return computeCounterBillPricing({
    lines: input.lines.map((l) => ({
      qty: Number(l.qtyMilli) / 1000,
      priceRupees: rupees(l.pricePaise),
      catalogDiscountRupees: rupees(l.catalogPaise),
      gstRatePercent: Number(l.rateCenti) / 100,
      hsnSac: null,
      inventoryItemId: null,
      skipBillDiscounts: l.skip,
    })),
    offerDiscountRupees: rupees(input.offerPaise),
    offerLineDiscountRupees: input.offerPerLine?.map(rupees) ?? null,
    membershipDiscountRupees: rupees(input.membershipPaise),
    manualDiscountMode: input.mode,
    manualDiscountPercent: Number(input.percentCenti) / 100,
    manualDiscountRupees: rupees(input.storeRupeePaise),
    taxIncluded: input.included,
    invoiceKind: input.retail ? 'RETAIL' : 'TAX',
    useDecimalPlaces: input.useDecimalPlaces,
  });
}

describe('counter pricing against an exact paise reference', () => {
  it('agrees to the paisa on every amount over generated carts', () => {
    fc.assert(
      fc.property(inputArb, (input) => {
        const expected = oraclePrice(input);
        const p = priceWithModule(input);
        expect({
          taxable: rupeesToPaise(p.taxableRupees),
          gst: rupeesToPaise(p.gstRupees),
          cgst: rupeesToPaise(p.cgstRupees),
          sgst: rupeesToPaise(p.sgstRupees),
          discount: rupeesToPaise(p.discountRupees),
          total: rupeesToPaise(p.totalRupees),
          roundOff: rupeesToPaise(p.roundOffRupees),
          pay: p.lines.map((l) => rupeesToPaise(l.payAmountRupees)),
        }).toEqual(expected);
        expect(p.totalPaise).toBe(expected.total.toString());
      }),
      propertyRuns(400),
    );
  }, PROPERTY_TIMEOUT_MS);

  it('charges whole rupees, never below zero, and reads back from its record as charged', () => {
    fc.assert(
      fc.property(inputArb, (input) => {
        const p = priceWithModule(input);
        expect(p.totalRupees).toBeGreaterThanOrEqual(0);
        expect(Number.isInteger(p.totalRupees)).toBe(true);
        expect(p.lines.every((l) => l.payAmountRupees >= 0 && l.storeLineDiscountRupees >= 0)).toBe(true);
        const stored = parsePricingJson(JSON.stringify(p));
        expect(stored && storedInvoiceTotalRupees(stored)).toBe(p.totalRupees);
      }),
      propertyRuns(400),
    );
  }, PROPERTY_TIMEOUT_MS);
});
