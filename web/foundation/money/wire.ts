import { round2 } from './round2';
import { toDecimal, type AmountInput } from './amount';

const PAISE_TEXT = /^-?\d+$/;

/**
 * Reads a `…Paise` field of a cloud answer (a decimal digit text, or a whole
 * number). Anything else throws a RangeError naming the field, so a damaged
 * answer is refused instead of becoming a wrong amount.
 */
export function paiseFromWire(value: unknown, field = 'amount'): bigint {
  if (typeof value === 'bigint') return value;
  if (typeof value === 'number' && Number.isSafeInteger(value)) return BigInt(value);
  if (typeof value === 'string' && PAISE_TEXT.test(value.trim())) return BigInt(value.trim());
  throw new RangeError(`${field} is not a whole number of paise`);
}

/** Paise as the digit text the wire carries. */
export function paiseToWire(paise: bigint): string {
  return paise.toString();
}

/** Rupees for a `…Rupees` request field: rounded to the paisa, two decimals ("118.00"). */
export function rupeesToWire(value: AmountInput): string {
  return toDecimal(round2(value)).toFixed(2);
}
