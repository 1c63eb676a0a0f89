import { MoneyDecimal, toDecimal, type AmountInput } from './amount';
import { roundedPaise, rupeesOfPaise } from './scaled';

/**
 * Round2: the amount rounded to the paisa, halves going up (towards positive
 * infinity), worked on the exact decimal. round2(1.005) is 1.01 and
 * round2(-1.005) is -1.
 */
export function round2(value: AmountInput): number {
  if (typeof value === 'number') {
    // Most amounts have a few decimals: rounded in integers, with no decimal made.
    const paise = roundedPaise(value);
    if (!Number.isNaN(paise)) return rupeesOfPaise(paise);
  }
  return finish(toDecimal(value).toDecimalPlaces(2, MoneyDecimal.ROUND_HALF_CEIL));
}

/** The amount rounded to the whole rupee, halves going up. */
export function roundToRupee(value: AmountInput): number {
  return finish(toDecimal(value).toDecimalPlaces(0, MoneyDecimal.ROUND_HALF_CEIL));
}

/** The largest whole rupee not above the amount. */
export function floorToRupee(value: AmountInput): number {
  return finish(toDecimal(value).floor());
}

function finish(d: MoneyDecimal): number {
  const n = d.toNumber();
  return n === 0 ? 0 : n;
}
