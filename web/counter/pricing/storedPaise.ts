import { MoneyDecimal, parseDecimalText } from '@/foundation/money';

/**
 * A stored `…Paise` value (a big integer, a number or a decimal text) as whole
 * paise, a fraction rounded half up; null when it is missing or no number.
 */
export function readStoredPaise(value: unknown): bigint | null {
  if (typeof value === 'bigint') return value;
  let decimal: MoneyDecimal | null = null;
  if (typeof value === 'number' && Number.isFinite(value)) decimal = new MoneyDecimal(value);
  if (typeof value === 'string') decimal = parseDecimalText(value);
  if (decimal === null) return null;
  return BigInt(decimal.toDecimalPlaces(0, MoneyDecimal.ROUND_HALF_CEIL).toFixed(0));
}
