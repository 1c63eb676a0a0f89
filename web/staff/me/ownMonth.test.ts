import { describe, expect, it } from 'vitest';
import { ownMonthCalendar, ownMonthCounts, shiftMonth, WEEKDAY_HEADS } from './ownMonth';

describe('the own month', () => {
  it('moves across year ends', () => {
    expect(shiftMonth({ year: 2026, month: 1 }, -1)).toEqual({ year: 2025, month: 12 });
    expect(shiftMonth({ year: 2025, month: 12 }, 1)).toEqual({ year: 2026, month: 1 });
  });

  it('counts 20 present, 2 pending and 8 unmarked in a 30-day month', () => {
    const days = [
      ...Array.from({ length: 20 }, (_, i) => ({ date: `2025-06-${String(i + 1).padStart(2, '0')}`, status: 'PRESENT' })),
      { date: '2025-06-21', status: 'PENDING_REVIEW' },
      { date: '2025-06-22', status: 'PRESENT', notes: '@pending_review: short session' },
    ];
    expect(ownMonthCounts({ year: 2025, month: 6 }, days)).toEqual({ present: 20, halfDay: 0, absent: 0, paidLeave: 0, unmarked: 8 });
    const cells = ownMonthCalendar({ year: 2025, month: 6 }, days).flat();
    expect(cells.find((c) => c?.date === '2025-06-21')?.mark.letter).toBe('R');
    expect(cells.find((c) => c?.date === '2025-06-22')?.mark.letter).toBe('R');
    expect(cells.find((c) => c?.date === '2025-06-30')?.mark).toEqual({ letter: '·', title: 'Not marked' });
  });

  it('starts weeks on Sunday', () => {
    expect(WEEKDAY_HEADS[0]).toBe('Sun');
    // 1 March 2025 was a Saturday.
    const weeks = ownMonthCalendar({ year: 2025, month: 3 }, []);
    expect(weeks[0]?.slice(0, 6)).toEqual([null, null, null, null, null, null]);
    expect(weeks[0]?.[6]?.day).toBe(1);
    expect(weeks.every((w) => w.length === 7)).toBe(true);
  });
});
