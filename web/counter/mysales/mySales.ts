/** A staff member's own sales: the period asked for, held inside the organisation's look-back. */
import { addDays, format, parseISO } from 'date-fns';
import { orgTodayKey } from '@/foundation/format';

export type MySalesPeriod = 'today' | 'week' | 'month' | 'date' | 'range';
export const MY_SALES_PERIODS: readonly { id: MySalesPeriod; label: string }[] = [
  { id: 'today', label: 'Today' },
  { id: 'week', label: 'This week' },
  { id: 'month', label: 'This month' },
  { id: 'date', label: 'Date' },
  { id: 'range', label: 'Range' },
];

export interface MySalesChoice {
  period: MySalesPeriod;
  date: string;
  from: string;
  to: string;
}

/** The first day ("YYYY-MM-DD") a staff member may open, counting today as one of the days. */
export function lookbackFirstDay(days: number, zone: string | null | undefined, now: Date | number = Date.now()): string {
  const today = parseISO(orgTodayKey(zone, now));
  return format(addDays(today, -(days - 1)), 'yyyy-MM-dd');
}

export function lookbackNotice(days: number, firstDay: string): string {
  return `You can view the last ${days} days (from ${format(parseISO(firstDay), 'd MMM yyyy')}). Older sales are owner-only.`;
}

/** Days before the first allowed one are raised to it. */
export function clampToLookback(choice: MySalesChoice, firstDay: string | null): MySalesChoice {
  if (firstDay === null) return choice;
  const raise = (day: string) => (day !== '' && day < firstDay ? firstDay : day);
  const from = raise(choice.from);
  return { ...choice, date: raise(choice.date), from, to: choice.to !== '' && choice.to < from ? from : choice.to };
}

export function staffInvoicesPath(choice: MySalesChoice, staffId: string, staffName: string | null): string {
  const query = new URLSearchParams({ period: choice.period, staffId });
  if (staffName) query.set('staffName', staffName);
  if (choice.period === 'date') query.set('date', choice.date);
  if (choice.period === 'range') {
    query.set('from', choice.from);
    query.set('to', choice.to);
  }
  return `/api/v1/shop/dashboard/staff-invoices?${query.toString()}`;
}
