import { addAmounts, exceedsBy, round2, rupeesToPaise, subtractAmount } from '@/foundation/money';
import { isBillCartLine, type CartLineKindFields } from './cartLineKinds';
import { pricedLinesGrossRupees, type GrossLine } from './linesGross';
import type { InvoicePricing, PricingTotals } from './pricingTypes';

/**
 * A guard for a bill whose priced lines came up short of its cart: when the
 * product and membership lines are worth more than the priced subtotal (by
 * more than 0.02), the difference is billed rather than silently dropped.
 */
export function extendCatalogPricingForLineItemsGross<T extends InvoicePricing & Partial<PricingTotals>>(
  pricing: T,
  cart: readonly (GrossLine & CartLineKindFields)[],
): T {
  // Compared line by line as priced: a sum rounded once differs from it on weighed goods.
  const gross = pricedLinesGrossRupees(cart.filter(isBillCartLine));
  const before = pricing.subtotalBeforeDiscountRupees ?? pricing.subtotalRupees;
  if (!exceedsBy(gross, before)) return pricing;
  const diff = round2(subtractAmount(gross, before));
  const add = (value: number | undefined) => round2(addAmounts(value ?? 0, diff));
  const extended: T = {
    ...pricing,
    subtotalBeforeDiscountRupees: gross,
    afterCatalogDiscountRupees: add(pricing.afterCatalogDiscountRupees ?? pricing.subtotalRupees),
    taxableRupees: add(pricing.taxableRupees),
  };
  if (typeof pricing.totalRupees === 'number') {
    extended.totalRupees = add(pricing.totalRupees);
    extended.totalPaise = rupeesToPaise(extended.totalRupees).toString();
  }
  return extended;
}
