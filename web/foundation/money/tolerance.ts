import { toDecimal, type AmountInput } from './amount';

/** An amount of at most this many rupees either side of zero counts as zero. */
export const ZERO_AMOUNT_RUPEES = 0.004;
/** Two totals this close (in rupees) are the same total. */
export const TOTALS_TOLERANCE_RUPEES = 0.02;

/** True when the amount is within 0.004 rupee of zero. */
export function isZeroAmount(value: AmountInput): boolean {
  // Numbers compare as their decimals do: no decimal needs making for them.
  if (typeof value === 'number' && Number.isFinite(value)) return Math.abs(value) <= ZERO_AMOUNT_RUPEES;
  return toDecimal(value).abs().lte(ZERO_AMOUNT_RUPEES);
}

/** True when the amount is more than 0.004 rupee ("present"). */
export function isAmountPresent(value: AmountInput): boolean {
  if (typeof value === 'number' && Number.isFinite(value)) return value > ZERO_AMOUNT_RUPEES;
  return toDecimal(value).gt(ZERO_AMOUNT_RUPEES);
}

/** True when the two amounts differ by no more than the tolerance (0.02 rupee by default). */
export function amountsMatch(a: AmountInput, b: AmountInput, tolerance: AmountInput = TOTALS_TOLERANCE_RUPEES): boolean {
  return toDecimal(a).minus(toDecimal(b)).abs().lte(toDecimal(tolerance));
}

/** True when `a` is larger than `b` by more than the tolerance (0.02 rupee by default). */
export function exceedsBy(a: AmountInput, b: AmountInput, tolerance: AmountInput = TOTALS_TOLERANCE_RUPEES): boolean {
  return toDecimal(a).minus(toDecimal(b)).gt(toDecimal(tolerance));
}
