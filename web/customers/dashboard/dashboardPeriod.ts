/** The dashboard's period: a preset, a day for "date" and bounds for "range". */

export type PeriodPreset = 'today' | 'week' | 'month' | 'date' | 'range';

export interface DashboardPeriod {
  preset: PeriodPreset;
  /** "YYYY-MM-DD" for "date". */
  date?: string;
  /** "YYYY-MM-DD" bounds for "range". */
  from?: string;
  to?: string;
}

export const PERIOD_LABELS: Readonly<Record<Exclude<PeriodPreset, 'date' | 'range'>, string>> = {
  today: 'Today',
  week: 'This week',
  month: 'This month',
};

export function periodLabel(period: DashboardPeriod): string {
  if (period.preset === 'date') return period.date ?? 'Date';
  if (period.preset === 'range') return `${period.from ?? ''} – ${period.to ?? ''}`;
  return PERIOD_LABELS[period.preset];
}

/** The query of a dashboard or staff request for the period. */
export function periodQuery(period: DashboardPeriod): URLSearchParams {
  const query = new URLSearchParams();
  if (period.preset === 'range') {
    query.set('period', 'range');
    if (period.from) query.set('from', period.from);
    if (period.to) query.set('to', period.to);
  } else {
    query.set('period', period.preset);
    if (period.preset === 'date' && period.date) query.set('date', period.date);
  }
  return query;
}
