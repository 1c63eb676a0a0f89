import { format, isValid, parse } from 'date-fns';

/** Dates travel as "yyyy-MM-dd" and are shown as "dd MMM yyyy" ("05 Mar 2024"). */
export const DATE_VALUE_FORMAT = 'yyyy-MM-dd';
export const DATE_DISPLAY_FORMAT = 'dd MMM yyyy';

/** The calendar date of a "yyyy-MM-dd" text (a local midnight), or null when it is not one. */
export function parseDateValue(value: string | Date | null | undefined): Date | null {
  if (value === null || value === undefined || value === '') return null;
  if (value instanceof Date) return isValid(value) ? value : null;
  const trimmed = value.trim();
  if (!/^\d{4}-\d{2}-\d{2}$/.test(trimmed)) return null;
  const date = parse(trimmed, DATE_VALUE_FORMAT, new Date());
  // "2024-02-30" must not roll over into March.
  return isValid(date) && format(date, DATE_VALUE_FORMAT) === trimmed ? date : null;
}

export function toDateValue(date: Date): string {
  return format(date, DATE_VALUE_FORMAT);
}

export function formatDateDisplay(value: string | Date | null | undefined): string | null {
  const date = parseDateValue(value);
  return date === null ? null : format(date, DATE_DISPLAY_FORMAT);
}
