import { amountsMatch, isAmountPresent, MoneyDecimal, paiseToRupees, parseDecimalText, round2, toDecimal } from '@/foundation/money';
import { computePurchaseLineAmounts, lineRatePercent, type PurchaseLineFigures } from '@/foundation/tax';

export { computePurchaseLineAmounts, lineRatePercent, type PurchaseLineAmounts, type PurchaseLineFigures } from '@/foundation/tax';

/** The lines' tax in rupees (the sum of whole paise, so never a float remainder). */
export function computeLinesGstRupees(lines: readonly PurchaseLineFigures[]): number {
  let paise = 0n;
  for (const line of lines) paise += computePurchaseLineAmounts(line).taxPaise;
  return paiseToRupees(paise);
}

function decimalOf(value: number | string | null | undefined): MoneyDecimal | null {
  if (value === null || value === undefined) return null;
  if (typeof value === 'number') return Number.isFinite(value) ? toDecimal(value) : null;
  return parseDecimalText(value);
}

const twoDecimals = (value: number | string) => toDecimal(round2(value)).toFixed(2);

/**
 * The blocking sentence when the entered total GST and the lines' GST differ by more than the
 * tolerance; null when they agree or when neither side carries tax.
 */
export function validatePurchaseGstTotals(
  lines: readonly PurchaseLineFigures[],
  enteredTaxRupees: number | string | null | undefined,
): string | null {
  const entered = decimalOf(enteredTaxRupees ?? null) ?? new MoneyDecimal(0);
  const computed = computeLinesGstRupees(lines);
  const anyRate = lines.some((line) => lineRatePercent(line).gt(0));
  if (!anyRate && !entered.gt(0)) return null;
  if (!(computed > 0) && !entered.gt(0)) return null;
  if (amountsMatch(computed, entered)) return null;
  return `Line GST totals ₹${twoDecimals(computed)} but you entered ₹${twoDecimals(entered.toString())} in Total GST. Fix before posting.`;
}

/** Whether a rupee text or number is a usable positive amount (above the 0.004 zero rule). */
export function isPositiveRupees(value: number | string | null | undefined): boolean {
  const decimal = decimalOf(value ?? null);
  return decimal !== null && isAmountPresent(decimal);
}
