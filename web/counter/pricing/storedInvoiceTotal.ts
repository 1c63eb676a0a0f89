import { addAmounts, maxAmount, round2, subtractAmount, type MoneyDecimal } from '@/foundation/money';
import type { InvoicePricing, ManualDiscountMode } from './pricingTypes';

/** A record priced line by line (the counter's), rather than at one rate. */
export function isLinePricedRecord(pricing: InvoicePricing): boolean {
  return (
    typeof pricing.afterCatalogDiscountRupees === 'number' ||
    (pricing.catalogDiscountRupees ?? 0) > 0 ||
    (pricing.taxLines?.length ?? 0) > 0
  );
}

/**
 * How a record's store discount was given. The record says so; an older one
 * without the mode counts as "percent" when it carries a percentage, so a
 * percent discount already spread over the lines is never taken off again.
 */
export function storeDiscountModeOf(pricing: InvoicePricing): ManualDiscountMode {
  if (pricing.manualDiscountMode) return pricing.manualDiscountMode;
  return pricing.discountPercent > 0 ? 'percent' : 'rupees';
}

/**
 * A rupee store discount of an older record: taken off after tax, so it is not
 * in the taxable value or the tax. A newer record has it inside the lines.
 */
function rupeeStoreDiscount(pricing: InvoicePricing): number {
  if (pricing.storeDiscountBeforeTax === true || storeDiscountModeOf(pricing) !== 'rupees') return 0;
  return Math.max(0, pricing.storeDiscountRupees ?? pricing.manualDiscountRupees ?? 0);
}

/** The bill's amount before points and exchange credit, as its record adds up. */
function storedBaseAmount(pricing: InvoicePricing): MoneyDecimal {
  const withTax = addAmounts(pricing.taxableRupees, pricing.gstRupees);
  if (isLinePricedRecord(pricing)) return maxAmount(0, subtractAmount(withTax, rupeeStoreDiscount(pricing)));
  if (pricing.discountBasis === 'total') {
    return maxAmount(0, subtractAmount(pricing.taxIncluded ? pricing.subtotalRupees : withTax, pricing.discountRupees));
  }
  if (pricing.taxIncluded) return maxAmount(0, subtractAmount(pricing.subtotalRupees, pricing.discountRupees));
  return withTax;
}

/** The amount a stored bill was charged (after points and exchange credit), never below 0. */
export function storedInvoiceTotalRupees(pricing: InvoicePricing): number {
  const total = subtractAmount(
    addAmounts(storedBaseAmount(pricing), pricing.roundOffRupees),
    addAmounts(pricing.loyaltyRedeemValueRupees ?? 0, pricing.exchangeCreditRupees ?? 0),
  );
  return Math.max(0, round2(total));
}
