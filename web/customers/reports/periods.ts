import { orgTodayKey } from '@/foundation/format';

/** The period choices every shop report offers, with their button labels. */
export type ReportPeriodPreset = 'today' | 'week' | 'month' | 'date' | 'range';

export const REPORT_PERIOD_PRESETS: readonly { key: ReportPeriodPreset; label: string }[] = [
  { key: 'today', label: 'Today' },
  { key: 'week', label: 'This week' },
  { key: 'month', label: 'This month' },
  { key: 'date', label: 'Date' },
  { key: 'range', label: 'Range' },
];

/** What a report page offers when it does not choose its own subset. */
export const DEFAULT_REPORT_PRESETS: readonly ReportPeriodPreset[] = ['today', 'week', 'month', 'range'];

/** Bills a report counts: every bill, tax invoices only, or retail bills only. */
export type ReportInvoiceKind = 'ALL' | 'TAX' | 'RETAIL';

export interface ReportPeriodDates {
  date?: string | null;
  from?: string | null;
  to?: string | null;
}

/**
 * The period part of a report's query, in the order the cloud reads it:
 * a range as `from=…&to=…`, one day as `period=date&date=…`, a preset as
 * `period=<preset>`; then `&invoiceKind=…` when the page sends a kind.
 */
export function reportPeriodQuery(preset: ReportPeriodPreset | string, dates: ReportPeriodDates = {}, kind?: ReportInvoiceKind | null): string {
  const value = (text: string | null | undefined) => encodeURIComponent(text ?? '');
  let query: string;
  if (preset === 'range') query = `from=${value(dates.from)}&to=${value(dates.to)}`;
  else if (preset === 'date') query = `period=date&date=${value(dates.date)}`;
  else query = `period=${encodeURIComponent(preset)}`;
  return kind ? `${query}&invoiceKind=${encodeURIComponent(kind)}` : query;
}

/**
 * Where a report's date and range fields start: the first of this month to
 * today, on the organisation's calendar (just after midnight in India the
 * month has already turned, whatever the UTC date says).
 */
export function defaultReportRange(zone?: string | null, now: Date | number = Date.now()): { from: string; to: string } {
  const today = orgTodayKey(zone, now);
  return { from: `${today.slice(0, 8)}01`, to: today };
}
