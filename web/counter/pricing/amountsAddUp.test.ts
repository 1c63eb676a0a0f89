/**
 * Bills whose printed, stored and refunded amounts must add up, each worked
 * against a reckoning of its own in whole paise (big integers).
 */
import { describe, expect, it } from 'vitest';
import { paiseToRupees, rupeesToPaise } from '@/foundation/money';
import { computeOfflineMembershipPreview } from '@/customers';
import { computeCounterBillPricing, type CounterBillPricingInput } from './computeCounterBillPricing';
import { divHalfUp } from './counterPricingOracle.testkit';
import type { BillPricingLine } from './pricingTypes';

const paise = (rupees: number) => rupeesToPaise(rupees);
const sumPaise = (values: readonly number[]) => values.reduce((a, v) => a + paise(v), 0n);
/** p × rate (in hundredths of a percent) / 100, half up, in paise. */
const taxOn = (p: bigint, rateCenti: bigint) => divHalfUp(p * rateCenti, 10000n);

function line(priceRupees: number, extra: Partial<BillPricingLine> = {}): BillPricingLine {
  return { qty: 1, priceRupees, catalogDiscountRupees: 0, gstRatePercent: 18, hsnSac: null, inventoryItemId: null, skipBillDiscounts: false, ...extra };
}
const price = (lines: BillPricingLine[], extra: Partial<CounterBillPricingInput> = {}) =>
  computeCounterBillPricing({ lines, invoiceKind: 'TAX', ...extra });

describe('a spread never gives more than its discount', () => {
  it('10 % over [33.33, 33.33, a free gift] takes 6.67', () => {
    const p = price([line(33.33), line(33.33), line(0)], { manualDiscountMode: 'percent', manualDiscountPercent: 10 });
    const asked = divHalfUp((3333n + 3333n) * 1000n, 10000n);
    expect(asked).toBe(667n);
    expect(sumPaise(p.lines.map((l) => l.storeLineDiscountRupees))).toBe(asked);
    expect(paise(p.storeDiscountRupees ?? 0)).toBe(asked);
    expect(p.lines.every((l) => l.storeLineDiscountRupees >= 0 && l.storeLineDiscountRupees <= l.afterCatalogLineRupees)).toBe(true);
  });

  it('a 0.5 % membership discount on ten ₹1 lines takes 5 paise', () => {
    const preview = computeOfflineMembershipPreview(
      { membership: { status: 'ACTIVE', rulesSnapshot: { discountKind: 'PERCENT_DISCOUNT', discountPercentBasisPoints: 50, benefitScope: 'ENTIRE_BILL' } } },
      Array.from({ length: 10 }, () => ({ qty: 1, priceRupees: 1 })),
    );
    const asked = divHalfUp(1000n * 50n, 10000n);
    expect(asked).toBe(5n);
    expect(paise(preview.membershipDiscountRupees)).toBe(asked);
    expect(sumPaise(preview.lineDiscountRupees)).toBe(asked);
  });
});

