export interface DayBookEntry {
  id: string;
  entryDate: string;
  sourceType: string;
  narration: string;
  totalDebitPaise: string;
  totalCreditPaise: string;
}

const DATE = new Intl.DateTimeFormat('en-IN', { day: '2-digit', month: 'short', year: 'numeric', timeZone: 'Asia/Kolkata' });
const TIME = new Intl.DateTimeFormat('en-IN', {
  day: '2-digit',
  month: 'short',
  year: 'numeric',
  hour: '2-digit',
  minute: '2-digit',
  timeZone: 'Asia/Kolkata',
});

function format(formatter: Intl.DateTimeFormat, value: string | null | undefined): string {
  if (!value) return '—';
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? value : formatter.format(date);
}

/** A books date in the Indian English form, on the Indian calendar day. */
export function formatBooksDate(value: string | null | undefined): string {
  return format(DATE, value);
}

export function formatBooksTime(value: string | null | undefined): string {
  return format(TIME, value);
}
