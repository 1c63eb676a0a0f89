const SIX_DIGITS = /^(\d{2})(\d{4})$/;
const YEAR_MONTH = /^(\d{4})-(\d{2})$/;
/** Indian Standard Time is UTC + 5:30 all year. */
const IST_OFFSET_MS = 330 * 60_000;

function validMonth(month: number): boolean {
  return month >= 1 && month <= 12;
}

/** A GST return period as MMYYYY, from six digits or YYYY-MM; anything else is no period. */
export function toBooksPeriodParam(value: string | null | undefined): string | undefined {
  const text = typeof value === 'string' ? value.trim() : '';
  const six = SIX_DIGITS.exec(text);
  if (six) return validMonth(Number(six[1])) ? text : undefined;
  const ym = YEAR_MONTH.exec(text);
  if (ym && validMonth(Number(ym[2]))) return `${ym[2]}${ym[1]}`;
  return undefined;
}

/** The accounting period key YYYY-MM of a period. */
export function toAccountingPeriodKey(value: string | null | undefined): string | undefined {
  const period = toBooksPeriodParam(value);
  return period ? `${period.slice(2)}-${period.slice(0, 2)}` : undefined;
}

export interface BooksPeriodBounds {
  from: string;
  to: string;
}

/**
 * The month's bounds at midnight Indian Standard Time, whatever the machine's zone:
 * April 2025 runs from 2025-03-31T18:30:00.000Z to 2025-04-30T18:30:00.000Z.
 */
export function booksPeriodBounds(value: string | null | undefined): BooksPeriodBounds | undefined {
  const period = toBooksPeriodParam(value);
  if (!period) return undefined;
  const month = Number(period.slice(0, 2));
  const year = Number(period.slice(2));
  const from = Date.UTC(year, month - 1, 1) - IST_OFFSET_MS;
  const to = Date.UTC(year, month, 1) - IST_OFFSET_MS;
  return { from: new Date(from).toISOString(), to: new Date(to).toISOString() };
}

const MONTH_NAMES = [
  'January', 'February', 'March', 'April', 'May', 'June',
  'July', 'August', 'September', 'October', 'November', 'December',
] as const;

export const BOOKS_MONTH_NAMES: readonly string[] = MONTH_NAMES;

/** "April 2025" for 042025. */
export function booksPeriodLabel(value: string | null | undefined): string {
  const period = toBooksPeriodParam(value);
  if (!period) return '';
  return `${MONTH_NAMES[Number(period.slice(0, 2)) - 1]} ${period.slice(2)}`;
}
