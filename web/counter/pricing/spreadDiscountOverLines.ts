import { divideAmount, maxAmount, minAmount, multiplyAmount, round2, subtractAmount, sumAmounts } from '@/foundation/money';

/**
 * Spreads a discount over lines in proportion to their bases, in paise.
 * Skip lines take nothing. Every line but the last takes its rounded share, the
 * last the remainder; no line takes more than its own base or less than 0, so
 * the shares can fall short of the amount but never exceed it.
 */
export function spreadDiscountOverLines(
  bases: readonly number[],
  amount: number,
  skipFlags: readonly boolean[] = [],
): number[] {
  const shares = bases.map(() => 0);
  const open = bases.flatMap((base, index) => (skipFlags[index] ? [] : [{ index, base: Math.max(0, base) }]));
  const totalBase = round2(sumAmounts(open.map((line) => line.base)));
  const total = round2(maxAmount(0, amount));
  if (totalBase <= 0 || total <= 0) return shares;
  let running = 0;
  open.forEach(({ index, base }, position) => {
    // Multiplying before dividing keeps an exact half paisa exact.
    const proposal =
      position === open.length - 1 ? subtractAmount(total, running) : divideAmount(multiplyAmount(base, total), totalBase);
    const share = round2(maxAmount(0, minAmount(base, proposal)));
    shares[index] = share;
    running = round2(sumAmounts([running, share]));
  });
  return shares;
}
