import { apportionRupees, round2, sumRupees } from '@/foundation/money';

/**
 * Spreads a discount over lines in proportion to their bases, to the paisa.
 * Skip lines take nothing. The amount is capped at what the lines can take;
 * each line takes its share rounded down and the paise left over go to the
 * lines with the largest remainders (the later line on a tie), so the shares
 * add up to the amount exactly and no line takes more than its own base.
 */
export function spreadDiscountOverLines(
  bases: readonly number[],
  amount: number,
  skipFlags: readonly boolean[] = [],
): number[] {
  const weights = bases.map((base, index) => (skipFlags[index] ? 0 : Math.max(0, base)));
  const totalBase = sumRupees(weights);
  const total = Math.min(totalBase, round2(Math.max(0, amount)));
  if (totalBase <= 0 || total <= 0) return bases.map(() => 0);
  return apportionRupees(weights, total);
}
