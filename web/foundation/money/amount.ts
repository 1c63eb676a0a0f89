import Decimal from 'decimal.js';

/**
 * Rupee arithmetic is done on exact decimals, never on binary floating point:
 * 1.005 rupees must round to 1.01 and 10.75 × 18 % to 1.94, as a shopkeeper
 * working on paper would get. A JavaScript number is read by its shortest
 * decimal text ("1.005"), which is the value the user typed or the server sent.
 */
export const MoneyDecimal = Decimal.clone({
  precision: 40,
  // Halves go towards positive infinity, the same rule for every rounding step.
  rounding: Decimal.ROUND_HALF_CEIL,
  toExpNeg: -40,
  toExpPos: 40,
});
export type MoneyDecimal = InstanceType<typeof MoneyDecimal>;

/** Anything that can stand for an amount: a number, a decimal text, a big integer or a decimal. */
export type AmountInput = number | string | bigint | MoneyDecimal;

const DECIMAL_TEXT = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/;

/** Reads a decimal text (blanks around it allowed, no commas, no hex); null when it is not one. */
export function parseDecimalText(text: string): MoneyDecimal | null {
  const trimmed = text.trim();
  if (!DECIMAL_TEXT.test(trimmed)) return null;
  return new MoneyDecimal(trimmed);
}

/**
 * The exact decimal of an amount. A non-finite number or a text that is no
 * decimal throws a RangeError: an amount that cannot be read must never turn
 * into a silent NaN on a bill.
 */
export function toDecimal(value: AmountInput): MoneyDecimal {
  if (value instanceof MoneyDecimal) return value;
  if (typeof value === 'bigint') return new MoneyDecimal(value.toString());
  if (typeof value === 'number') {
    if (!Number.isFinite(value)) throw new RangeError(`Not a finite amount: ${value}`);
    // -0 and 0 are the same amount.
    return new MoneyDecimal(value === 0 ? 0 : value);
  }
  const parsed = parseDecimalText(value);
  if (parsed === null) throw new RangeError(`Not a decimal amount: "${value}"`);
  return parsed;
}

/** The nearest ordinary number of a decimal (used at the edges, after rounding). */
export function toNumber(value: AmountInput): number {
  const n = toDecimal(value).toNumber();
  return n === 0 ? 0 : n;
}
