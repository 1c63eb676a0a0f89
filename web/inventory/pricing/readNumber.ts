import { parseDecimalText } from '@/foundation/money';

/**
 * A catalogue number as records carry it: a finite number, a decimal text or a
 * big integer. Anything else (null, blanks, "abc", NaN) is null, so callers can
 * tell a missing value from a zero.
 */
export function readCatalogNumber(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value === 'bigint') return Number(value);
  if (typeof value === 'string') {
    const parsed = parseDecimalText(value);
    return parsed === null ? null : parsed.toNumber();
  }
  return null;
}

/** The same reading with every unreadable value taken as 0. */
export function catalogNumberOrZero(value: unknown): number {
  return readCatalogNumber(value) ?? 0;
}
