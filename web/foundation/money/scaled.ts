/*
 * Exact decimals in whole integers. A number whose shortest decimal text has
 * few decimals is read as mantissa / 10^scale, and rounding a sum, product or
 * quotient of such numbers to the paisa is integer arithmetic ending in one
 * division rounded half up (towards positive infinity). Every step answers NaN
 * (or -1 for a scale) when a value has too many decimals or an intermediate
 * would leave the integers a number holds exactly; callers then go on in
 * decimals, so the answer is the same either way.
 */

export const POW10 = [1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14];
/** The most decimals a value read in integers may have. */
const MAX_SCALE = 8;
/** Mantissas and intermediates stay below this, well inside the exact integers of a number (2^53). */
export const LIMIT = 2 ** 51;

// The mantissa of the last successful scaleOf: kept here so that reading a value allocates nothing.
let lastMantissa = 0;

/** The mantissa read by the last scaleOf that did not answer -1. */
export function mantissa(): number {
  return lastMantissa;
}

/**
 * A scale at which the value is exactly mantissa / 10^scale, its mantissa left
 * for `mantissa()`: 0 for a whole number, 2 for one with one or two decimals
 * (the usual amount), else its own number of decimals; -1 when it has more
 * than MAX_SCALE decimals or the mantissa is not below LIMIT (and for NaN and
 * infinities). While the mantissa is below 2^52 the doubles near the value lie
 * closer together than 10^-scale, so mantissa / 10^scale is the only decimal
 * of that many places that reads back as the value: the value of its shortest
 * decimal text, which is the amount the value stands for.
 */
export function scaleOf(value: number): number {
  if (Number.isInteger(value)) {
    if (Math.abs(value) >= LIMIT) return -1;
    lastMantissa = value;
    return 0;
  }
  for (let scale = 2; scale <= MAX_SCALE; scale += 1) {
    const factor = POW10[scale] as number;
    const m = Math.round(value * factor);
    if (m / factor === value) {
      if (Math.abs(m) >= LIMIT) return -1;
      lastMantissa = m;
      return scale;
    }
  }
  return -1;
}

/**
 * n / d rounded half up, floor((2n + d) / 2d), for integers with d > 0; NaN
 * when out of range. Below 2^53 a quotient of two integers is never rounded
 * across a whole number, so the floor of the division is exact.
 */
export function divideHalfUp(n: number, d: number): number {
  if (!(Math.abs(n) < LIMIT && d > 0 && d < LIMIT)) return Number.NaN;
  return Math.floor((2 * n + d) / (2 * d));
}

/** n × 10^up, or NaN when it is not below LIMIT. */
export function scaleUp(n: number, up: number): number {
  const scaled = n * (POW10[up] ?? Number.POSITIVE_INFINITY);
  return Math.abs(scaled) < LIMIT ? scaled : Number.NaN;
}

/** Whole paise of m / 10^scale, rounded half up; NaN when out of range. */
export function paiseOfScaled(m: number, scale: number): number {
  return scale <= 2 ? scaleUp(m, 2 - scale) : divideHalfUp(m, POW10[scale - 2] ?? Number.NaN);
}

/** Rupees of whole paise, as round2 answers them (never negative zero). */
export function rupeesOfPaise(paise: number): number {
  const rupees = paise / 100;
  return rupees === 0 ? 0 : rupees;
}

/** Paise of round2(a + sign × b); NaN when it cannot be worked in integers. */
export function sumPaise(a: number, b: number, sign: 1 | -1): number {
  const sa = scaleOf(a);
  if (sa < 0) return Number.NaN;
  const ma = mantissa();
  const sb = scaleOf(b);
  if (sb < 0) return Number.NaN;
  const scale = Math.max(sa, sb);
  const n = scaleUp(ma, scale - sa) + sign * scaleUp(mantissa(), scale - sb);
  return paiseOfScaled(n, scale);
}

/** The paise of a value that is a whole number of paise (at most two decimals), else NaN. */
export function exactPaise(value: number): number {
  const paise = Math.round(value * 100);
  return paise / 100 === value && Math.abs(paise) < LIMIT ? paise : Number.NaN;
}

/** Paise of round2(value), or NaN when it must be worked in decimals. */
export function roundedPaise(value: number): number {
  const scale = scaleOf(value);
  return scale < 0 ? Number.NaN : paiseOfScaled(mantissa(), scale);
}
