import { addAmounts, divideAmount, multiplyAmount, percentOf, subtractAmount, sumAmounts } from './arithmetic';
import { round2 } from './round2';
import { divideHalfUp, exactPaise, LIMIT, mantissa, paiseOfScaled, rupeesOfPaise, scaleOf, scaleUp, sumPaise } from './scaled';

/*
 * One rounded step on ordinary numbers of rupees: each function answers
 * exactly round2 of the exact decimal result (halves up at the paisa), the
 * number the decimal chain gives. Bill pricing takes these steps many times
 * per line, so the common case is worked in whole integers (./scaled) and only
 * values with many decimals or of enormous size go through decimals. A value
 * that is not a finite number throws a RangeError, as in decimals.
 */

function answer(paise: number, decimalPath: () => number): number {
  return Number.isNaN(paise) ? decimalPath() : rupeesOfPaise(paise);
}

/** round2(a + b). */
export function addRupees(a: number, b: number): number {
  return answer(sumPaise(a, b, 1), () => round2(addAmounts(a, b)));
}

/** round2(a − b). */
export function subtractRupees(a: number, b: number): number {
  return answer(sumPaise(a, b, -1), () => round2(subtractAmount(a, b)));
}

/** round2 of the exact sum of the values. */
export function sumRupees(values: readonly number[]): number {
  let total = 0;
  for (const value of values) {
    total += exactPaise(value);
    if (!(Math.abs(total) < LIMIT)) return round2(sumAmounts(values));
  }
  return rupeesOfPaise(total);
}

/** Paise of amount × factor / 10^down, rounded half up; NaN when out of range. */
function productPaise(a: number, b: number, down: number): number {
  const sa = scaleOf(a);
  if (sa < 0) return Number.NaN;
  const ma = mantissa();
  const sb = scaleOf(b);
  if (sb < 0) return Number.NaN;
  const n = ma * mantissa();
  return Math.abs(n) < LIMIT ? paiseOfScaled(n, sa + sb + down) : Number.NaN;
}

/** round2(a × b). */
export function multiplyRupees(a: number, b: number): number {
  return answer(productPaise(a, b, 0), () => round2(multiplyAmount(a, b)));
}

/** round2(amount × percent / 100). */
export function percentOfRupees(amount: number, percent: number): number {
  return answer(productPaise(amount, percent, 2), () => round2(percentOf(amount, percent)));
}

/** Paise of a × 10^up / (md / 10^sd), rounded half up; NaN when out of range or md is 0. */
function quotientPaise(a: number, md: number, sd: number, up: number): number {
  const sa = scaleOf(a);
  if (sa < 0 || md === 0) return Number.NaN;
  // (ma / 10^sa) × 10^up / (md / 10^sd) in paise is ma × 10^(sd + up + 2) / (md × 10^sa).
  const ma = mantissa();
  return divideHalfUp(scaleUp(md < 0 ? -ma : ma, sd + up + 2), scaleUp(Math.abs(md), sa));
}

/** round2(amount / divisor); a divisor of 0 throws a RangeError. */
export function divideRupees(amount: number, divisor: number): number {
  const sd = scaleOf(divisor);
  const paise = sd < 0 ? Number.NaN : quotientPaise(amount, mantissa(), sd, 0);
  return answer(paise, () => round2(divideAmount(amount, divisor)));
}

/**
 * round2(amount × 100 / (100 + percent)): the part of an amount that had the
 * percentage added on top (the taxable value of a price that includes tax).
 */
export function rupeesBeforePercent(amount: number, percent: number): number {
  const sp = scaleOf(percent);
  // 100 + percent is (100 × 10^sp + mantissa) / 10^sp; at or below 0 it goes the decimal way.
  const whole = sp < 0 ? Number.NaN : scaleUp(100, sp) + mantissa();
  const paise = whole > 0 ? quotientPaise(amount, whole, sp, 2) : Number.NaN;
  return answer(paise, () => round2(divideAmount(multiplyAmount(amount, 100), addAmounts(100, percent))));
}
