const twoDigits = (year: number): string => String(((year % 100) + 100) % 100).padStart(2, '0');

/**
 * The fiscal year of a date in the device's local time, as "YY-YY": the year starting on
 * 1 April and the next one (31 March 2025 is "24-25", 1 April 2025 "25-26").
 */
export function fiscalYearLabel(date: Date = new Date()): string {
  const year = date.getFullYear();
  const start = date.getMonth() >= 3 ? year : year - 1;
  return `${twoDigits(start)}-${twoDigits(start + 1)}`;
}

/** The local date as eight digits, YYYYMMDD. */
export function localDateDigits(date: Date = new Date()): string {
  const y = String(date.getFullYear()).padStart(4, '0');
  const m = String(date.getMonth() + 1).padStart(2, '0');
  const d = String(date.getDate()).padStart(2, '0');
  return `${y}${m}${d}`;
}
