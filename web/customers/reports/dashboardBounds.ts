import { endOfDay, startOfDay, startOfMonth, startOfWeek } from 'date-fns';
import { parseDateValue } from '@/foundation/ui/dateValue';

/** The period a shop report covers, in the device's local time. */

export interface DashboardBounds {
  start: Date;
  end: Date;
  label: string;
}

export interface DashboardRange {
  from?: string | null;
  to?: string | null;
}

// Formatted afresh each time: a formatter made once keeps the zone the device had then.
const dayMonth = { format: (day: Date) => day.toLocaleDateString('en-IN', { day: 'numeric', month: 'short' }) };
const dayMonthYear = { format: (day: Date) => day.toLocaleDateString('en-IN', { day: 'numeric', month: 'short', year: 'numeric' }) };

export function resolveShopDashboardBounds(
  preset: string | null | undefined,
  date?: string | null,
  range: DashboardRange = {},
  now: Date = new Date(),
): DashboardBounds {
  if (preset === 'range') {
    const from = parseDateValue(range.from);
    const to = parseDateValue(range.to);
    if (from && to) {
      return { start: startOfDay(from), end: endOfDay(to), label: `${dayMonth.format(from)} – ${dayMonthYear.format(to)}` };
    }
  }
  if (preset === 'date') {
    const day = parseDateValue(date);
    if (day) return { start: startOfDay(day), end: endOfDay(day), label: dayMonthYear.format(day) };
  }
  if (preset === 'week') {
    // Monday begins the week; a Sunday is its seventh day.
    return { start: startOfWeek(now, { weekStartsOn: 1 }), end: endOfDay(now), label: 'This week' };
  }
  if (preset === 'month') {
    return { start: startOfMonth(now), end: endOfDay(now), label: 'This month' };
  }
  return { start: startOfDay(now), end: endOfDay(now), label: 'Today' };
}
