import { MoneyDecimal, parseDecimalText, toDecimal, type AmountInput } from './amount';
import { LIMIT, roundedPaise } from './scaled';

/** Rupees as they arrive from forms, records and the wire. */
export type RupeesInput = AmountInput | null | undefined;
/** Paise as records carry them: a big integer, a number or a digit text. */
export type PaiseInput = bigint | number | string | null | undefined;

function readLoose(value: RupeesInput | PaiseInput): MoneyDecimal | null {
  if (value === null || value === undefined) return null;
  if (typeof value === 'string') return parseDecimalText(value.replace(/,/g, ''));
  if (typeof value === 'number' && !Number.isFinite(value)) return null;
  return toDecimal(value);
}

/**
 * Whole paise of a rupee amount: rupees × 100 rounded half up. A text loses its
 * commas first ("1,234.5" is 123450n); a value that cannot be read is 0n.
 */
export function rupeesToPaise(value: RupeesInput): bigint {
  if (typeof value === 'number') {
    const paise = roundedPaise(value);
    if (!Number.isNaN(paise)) return BigInt(paise);
  }
  const rupees = readLoose(value);
  if (rupees === null) return 0n;
  return BigInt(rupees.times(100).toDecimalPlaces(0, MoneyDecimal.ROUND_HALF_CEIL).toFixed(0));
}

/**
 * Whole paise of a paise value: a number or text with a fraction is rounded
 * half up to the paisa; a value that cannot be read is 0n.
 */
export function toWholePaise(value: PaiseInput): bigint {
  if (typeof value === 'bigint') return value;
  const paise = readLoose(value);
  if (paise === null) return 0n;
  return BigInt(paise.toDecimalPlaces(0, MoneyDecimal.ROUND_HALF_CEIL).toFixed(0));
}

/** The paise ÷ 100 as an ordinary number of rupees; a value that cannot be read is 0. */
export function paiseToRupees(paise: PaiseInput): number {
  // Whole paise a number holds exactly: one correctly rounded division, as the decimal answers.
  if (typeof paise === 'bigint' && paise < LIMIT && paise > -LIMIT) return Number(paise) / 100;
  const value = readLoose(paise);
  if (value === null) return 0;
  const n = value.div(100).toNumber();
  return n === 0 ? 0 : n;
}

/** The exact decimal text of paise in rupees: 12345n → "123.45", -5n → "-0.05". */
export function paiseToRupeeText(paise: bigint): string {
  const negative = paise < 0n;
  const abs = negative ? -paise : paise;
  const whole = abs / 100n;
  const fraction = (abs % 100n).toString().padStart(2, '0');
  return `${negative ? '-' : ''}${whole}.${fraction}`;
}
