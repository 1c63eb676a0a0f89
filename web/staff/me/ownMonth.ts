/** The own page's month: moving between months, the day counts and the Sunday-first calendar. */
import { isPendingReviewAttendance, ownDayMark, type DayMark } from '../attendance/attendanceMarks';

export interface YearMonth {
  year: number;
  month: number;
}

/** The month `delta` months away, across year ends: January 2026 less one is December 2025. */
export function shiftMonth({ year, month }: YearMonth, delta: number): YearMonth {
  const index = year * 12 + (month - 1) + delta;
  return { year: Math.floor(index / 12), month: (index % 12) + 1 };
}

export function daysInMonth({ year, month }: YearMonth): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

export interface OwnDay {
  date: string;
  status: string | null;
  notes?: string | null;
}

export interface OwnMonthCounts {
  present: number;
  halfDay: number;
  absent: number;
  paidLeave: number;
  unmarked: number;
}

/** Counts over the month's days; a day waiting for review counts nowhere until it is decided. */
export function ownMonthCounts(month: YearMonth, days: readonly OwnDay[]): OwnMonthCounts {
  const byDate = new Map(days.map((day) => [day.date.slice(0, 10), day]));
  const counts: OwnMonthCounts = { present: 0, halfDay: 0, absent: 0, paidLeave: 0, unmarked: 0 };
  for (let d = 1; d <= daysInMonth(month); d += 1) {
    const day = byDate.get(dayKey(month, d));
    if (isPendingReviewAttendance(day)) continue;
    if (!day?.status) counts.unmarked += 1;
    else if (day.status === 'PRESENT') counts.present += 1;
    else if (day.status === 'HALF_DAY') counts.halfDay += 1;
    else if (day.status === 'ABSENT') counts.absent += 1;
    else if (day.status === 'PAID_LEAVE') counts.paidLeave += 1;
    else counts.unmarked += 1;
  }
  return counts;
}

export function dayKey({ year, month }: YearMonth, day: number): string {
  return `${year}-${String(month).padStart(2, '0')}-${String(day).padStart(2, '0')}`;
}

export interface CalendarCell {
  date: string;
  day: number;
  mark: DayMark;
}

/** Weeks of seven cells starting on Sunday, with null before the 1st and after the last day. */
export function ownMonthCalendar(month: YearMonth, days: readonly OwnDay[]): (CalendarCell | null)[][] {
  const byDate = new Map(days.map((day) => [day.date.slice(0, 10), day]));
  const lead = new Date(Date.UTC(month.year, month.month - 1, 1)).getUTCDay();
  const cells: (CalendarCell | null)[] = Array.from({ length: lead }, () => null);
  for (let d = 1; d <= daysInMonth(month); d += 1) {
    const date = dayKey(month, d);
    cells.push({ date, day: d, mark: ownDayMark(byDate.get(date)) });
  }
  while (cells.length % 7 !== 0) cells.push(null);
  const weeks: (CalendarCell | null)[][] = [];
  for (let i = 0; i < cells.length; i += 7) weeks.push(cells.slice(i, i + 7));
  return weeks;
}

/** Sun … Sat, as en-IN writes them. */
export const WEEKDAY_HEADS: readonly string[] = Array.from({ length: 7 }, (_, i) =>
  new Intl.DateTimeFormat('en-IN', { weekday: 'short', timeZone: 'UTC' }).format(new Date(Date.UTC(2023, 0, 1 + i))),
);
