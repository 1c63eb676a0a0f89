import {
  addAmounts,
  amountsMatch,
  exceedsBy,
  isAmountPresent,
  paiseToRupees,
  round2,
  subtractAmount,
  sumAmounts,
} from '@/foundation/money';
import { linesGrossRupees, pricedLinesGrossRupees, type GrossLine } from './linesGross';
import type { InvoicePricing } from './pricingTypes';
import { readStoredPaise } from './storedPaise';
import { storedInvoiceTotalRupees } from './storedInvoiceTotal';

function hasAnyDiscount(pricing: InvoicePricing): boolean {
  return [
    pricing.catalogDiscountRupees,
    pricing.storeDiscountRupees,
    pricing.manualDiscountRupees,
    pricing.offerDiscountRupees,
    pricing.membershipDiscountRupees,
    pricing.discountRupees,
  ].some((amount) => amount !== undefined && isAmountPresent(amount));
}

/**
 * An older bill that stored its lines' gross as its total although it carried
 * a discount: its stored total is not the amount charged and must not be
 * pushed into the record.
 */
export function isGrossStoredDiscountedBill(pricing: InvoicePricing, lines: readonly GrossLine[], storedTotalRupees: number): boolean {
  const gross = linesGrossRupees(lines);
  const before = pricing.subtotalBeforeDiscountRupees ?? pricing.subtotalRupees;
  return (
    hasAnyDiscount(pricing) &&
    amountsMatch(storedTotalRupees, gross) &&
    !exceedsBy(gross, before) &&
    !isAmountPresent(pricing.membershipEnrollmentFeeRupees ?? 0)
  );
}

/**
 * Brings a stored record in line with its bill's lines and stored total: lines
 * worth more than the record's subtotal carry a membership fee that the record
 * left out; a stored total above what the record adds up to goes into the
 * taxable value (unless the stored total is an older gross-stored one).
 */
export function reconcileStoredPricingWithInvoiceLines(
  pricing: InvoicePricing,
  lines: readonly GrossLine[],
  totalPaise?: unknown,
): InvoicePricing {
  const result: InvoicePricing = { ...pricing };
  // Line by line as priced, so loose goods rounded per line never read as a fee.
  const gross = pricedLinesGrossRupees(lines);
  const reference = pricing.subtotalBeforeDiscountRupees ?? pricing.afterCatalogDiscountRupees ?? pricing.subtotalRupees;
  if (exceedsBy(gross, reference)) {
    const fee = round2(subtractAmount(gross, reference));
    const add = (value: number) => round2(addAmounts(value, fee));
    result.membershipEnrollmentFeeRupees = add(pricing.membershipEnrollmentFeeRupees ?? 0);
    if (pricing.afterCatalogDiscountRupees !== undefined) result.afterCatalogDiscountRupees = add(pricing.afterCatalogDiscountRupees);
    result.subtotalRupees = add(pricing.subtotalRupees);
    result.taxableRupees = add(pricing.taxableRupees);
    result.subtotalBeforeDiscountRupees = gross;
  }
  const storedPaise = readStoredPaise(totalPaise);
  if (storedPaise === null) return result;
  const stored = paiseToRupees(storedPaise);
  const computed = storedInvoiceTotalRupees(result);
  if (exceedsBy(stored, computed) && !isGrossStoredDiscountedBill(result, lines, stored)) {
    result.taxableRupees = round2(addAmounts(result.taxableRupees, subtractAmount(stored, computed)));
  }
  return result;
}

export interface ReceiptBillTotalInput {
  pricing?: InvoicePricing | null;
  totalPaise?: unknown;
  lines: readonly GrossLine[];
  /** What each line pays, as the receipt prints it. */
  linePayRupees?: readonly number[] | null;
}

/**
 * The bill total a receipt prints: the stored total, which is what the bill
 * charged (an exchange that charged nothing prints 0, a quote's ₹118.02 prints
 * 118.02), unless it is an older gross-stored one; else what the record adds
 * up to; and only for a bill with no stored total and a record that adds up to
 * nothing, the sum of its lines.
 */
export function resolveReceiptBillTotalRupees(input: ReceiptBillTotalInput): number {
  const total = input.pricing ? storedInvoiceTotalRupees(input.pricing) : 0;
  const storedPaise = readStoredPaise(input.totalPaise);
  if (storedPaise !== null) {
    const stored = paiseToRupees(storedPaise);
    const grossStored = input.pricing ? isGrossStoredDiscountedBill(input.pricing, input.lines, stored) : false;
    if (!grossStored) return stored;
  }
  if (!isAmountPresent(total)) {
    const linesTotal = round2(sumAmounts(input.linePayRupees ?? []));
    if (isAmountPresent(linesTotal)) return linesTotal;
  }
  return total;
}
