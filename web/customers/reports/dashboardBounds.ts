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

const DAY_KEY = /^(\d{4})-(\d{2})-(\d{2})$/;

function dayOf(key: string | null | undefined): Date | null {
  const match = DAY_KEY.exec((key ?? '').trim());
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]) - 1, Number(match[3])];
  const date = new Date(year, month, day);
  // "2026-02-31" must not roll over into March.
  return date.getFullYear() === year && date.getMonth() === month && date.getDate() === day ? date : null;
}

function startOfDay(day: Date): Date {
  return new Date(day.getFullYear(), day.getMonth(), day.getDate(), 0, 0, 0, 0);
}

function endOfDay(day: Date): Date {
  return new Date(day.getFullYear(), day.getMonth(), day.getDate(), 23, 59, 59, 999);
}

const dayMonth = new Intl.DateTimeFormat('en-IN', { day: 'numeric', month: 'short' });
const dayMonthYear = new Intl.DateTimeFormat('en-IN', { day: 'numeric', month: 'short', year: 'numeric' });

export function resolveShopDashboardBounds(
  preset: string | null | undefined,
  date?: string | null,
  range: DashboardRange = {},
  now: Date = new Date(),
): DashboardBounds {
  if (preset === 'range') {
    const from = dayOf(range.from);
    const to = dayOf(range.to);
    if (from && to) {
      return { start: startOfDay(from), end: endOfDay(to), label: `${dayMonth.format(from)} – ${dayMonthYear.format(to)}` };
    }
  }
  if (preset === 'date') {
    const day = dayOf(date);
    if (day) return { start: startOfDay(day), end: endOfDay(day), label: dayMonthYear.format(day) };
  }
  if (preset === 'week') {
    // Monday begins the week; a Sunday is its seventh day.
    const back = (now.getDay() + 6) % 7;
    const monday = new Date(now.getFullYear(), now.getMonth(), now.getDate() - back);
    return { start: startOfDay(monday), end: endOfDay(now), label: 'This week' };
  }
  if (preset === 'month') {
    return { start: new Date(now.getFullYear(), now.getMonth(), 1), end: endOfDay(now), label: 'This month' };
  }
  return { start: startOfDay(now), end: endOfDay(now), label: 'Today' };
}
