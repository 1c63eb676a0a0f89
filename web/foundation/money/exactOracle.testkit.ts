/**
 * An independent exact reference for the rounding tests: decimals as big-integer
 * fractions, rounded to the paisa with halves towards positive infinity.
 */
export interface Fraction {
  num: bigint;
  den: bigint;
}

export function fractionOf(text: string): Fraction {
  const m = /^(-?)(\d+)(?:\.(\d+))?$/.exec(text);
  if (!m) throw new Error(`bad decimal ${text}`);
  const fraction = m[3] ?? '';
  const num = BigInt(`${m[2]}${fraction}`) * (m[1] === '-' ? -1n : 1n);
  return { num, den: 10n ** BigInt(fraction.length) };
}

export function times(a: Fraction, b: Fraction): Fraction {
  return { num: a.num * b.num, den: a.den * b.den };
}

export function over(a: Fraction, b: Fraction): Fraction {
  const num = a.num * b.den;
  const den = a.den * b.num;
  return den < 0n ? { num: -num, den: -den } : { num, den };
}

function floorDiv(a: bigint, b: bigint): bigint {
  const q = a / b;
  return (a % b !== 0n && (a < 0n) !== (b < 0n)) ? q - 1n : q;
}

/** Paise of the fraction: floor(value × 100 + 1/2). */
export function paiseHalfUp(f: Fraction): bigint {
  return floorDiv(2n * f.num * 100n + f.den, 2n * f.den);
}

/** The same as rupees, as the number round2 must answer. */
export function rupeesHalfUp(f: Fraction): number {
  const p = paiseHalfUp(f);
  const sign = p < 0n ? '-' : '';
  const abs = p < 0n ? -p : p;
  return Number(`${sign}${abs / 100n}.${(abs % 100n).toString().padStart(2, '0')}`);
}

/** A decimal text of `mantissa` / 10^scale. */
export function decimalText(mantissa: bigint, scale: number): string {
  const sign = mantissa < 0n ? '-' : '';
  const digits = (mantissa < 0n ? -mantissa : mantissa).toString().padStart(scale + 1, '0');
  return scale === 0 ? `${sign}${digits}` : `${sign}${digits.slice(0, -scale)}.${digits.slice(-scale)}`;
}
