import { describe, expect, it } from 'vitest';
import {
  DEFAULT_ATTENDANCE_SHIFT_RULES,
  DEFAULT_DURATION_RULES,
  parseShiftTimeToMinutes,
  readAttendanceDurationRules,
  readAttendanceDurationRulesForm,
  readAttendanceShiftRules,
  readAttendanceShiftRulesForm,
  readUnmarkedDayPolicy,
} from './attendanceRules';
import { attendanceNotesText, canUseMarkButton, gridDayMark, highlightedStatus, ownDayMark } from './attendanceMarks';
import { clampStaffOwnSalesLookbackDays, staffOwnSalesEarliestDayKey } from '../ownSales/ownSalesLookback';

describe('stored attendance rules', () => {
  it('gives the defaults for a missing record', () => {
    expect(readAttendanceShiftRules(undefined)).toEqual(DEFAULT_ATTENDANCE_SHIFT_RULES);
    expect(readAttendanceDurationRules(null)).toEqual(DEFAULT_DURATION_RULES);
  });

  it.each([
    [{ shiftStartTime: '9:5' }, 'shiftStartTime', '09:00'],
    [{ shiftStartTime: '7:30' }, 'shiftStartTime', '07:30'],
    [{ shiftStartTime: '24:00' }, 'shiftStartTime', '09:00'],
    [{ halfDayAfterMinutes: '' }, 'halfDayAfterMinutes', null],
    [{ halfDayAfterMinutes: -5 }, 'halfDayAfterMinutes', null],
    [{ halfDayAfterMinutes: 90.7 }, 'halfDayAfterMinutes', 90],
    [{ gracePeriodMinutes: -1 }, 'gracePeriodMinutes', 15],
    [{ gracePeriodMinutes: 'x' }, 'gracePeriodMinutes', 15],
    [{ gracePeriodMinutes: 20.9 }, 'gracePeriodMinutes', 20],
    [{ enabled: 'true' }, 'enabled', false],
    [{ enabled: true }, 'enabled', true],
  ])('shift rules %j → %s %j', (stored, key, value) => {
    expect(readAttendanceShiftRules(stored)[key as keyof typeof DEFAULT_ATTENDANCE_SHIFT_RULES]).toEqual(value);
  });

  it.each([
    [{ minPresentMinutes: Number.NaN }, 'minPresentMinutes', 480],
    [{ minHalfDayMinutes: 200.5 }, 'minHalfDayMinutes', 200],
    [{ shortSessionRequiresReview: 0 }, 'shortSessionRequiresReview', true],
    [{ shortSessionRequiresReview: false }, 'shortSessionRequiresReview', false],
    [{ earlyLeaveCutoffTime: '5:30' }, 'earlyLeaveCutoffTime', '05:30'],
    [{ earlyLeaveCutoffTime: '25:30' }, 'earlyLeaveCutoffTime', null],
    [{ overtimeAfterMinutes: -1 }, 'overtimeAfterMinutes', null],
    [{ overtimeAfterMinutes: 540 }, 'overtimeAfterMinutes', 540],
  ])('duration rules %j → %s %j', (stored, key, value) => {
    expect(readAttendanceDurationRules(stored)[key as keyof typeof DEFAULT_DURATION_RULES]).toEqual(value);
  });

  it('reads times of day and the unmarked-day policy', () => {
    expect(parseShiftTimeToMinutes('09:15')).toBe(555);
    expect(parseShiftTimeToMinutes('9:60')).toBeNull();
    expect(readUnmarkedDayPolicy({ unmarkedDayPolicy: 'ABSENT' })).toBe('ABSENT');
    expect(readUnmarkedDayPolicy({ unmarkedDayPolicy: 'sometimes' })).toBe('EXCLUDED');
  });
});

describe('the rules forms', () => {
  it('turns negative or unreadable numbers into 0 and an empty start into 09:00', () => {
    expect(readAttendanceShiftRulesForm({ enabled: true, shiftStartTime: '', gracePeriodMinutes: '-3', lateDeductionRupees: 'abc', halfDayAfterMinutes: '' })).toEqual({
      enabled: true,
      shiftStartTime: '09:00',
      gracePeriodMinutes: 0,
      lateDeductionRupees: 0,
      halfDayAfterMinutes: null,
    });
  });

  it('stores hours as minutes (7.5 h → 450) and an empty overtime as none', () => {
    const rules = readAttendanceDurationRulesForm({ fullDayHours: '7.5', halfDayHours: '-2', earlyLeaveCutoffTime: '', overtimeAfterHours: '', shortSessionRequiresReview: true });
    expect(rules).toEqual({ minPresentMinutes: 450, minHalfDayMinutes: 0, earlyLeaveCutoffTime: null, overtimeAfterMinutes: null, shortSessionRequiresReview: true });
    expect(readAttendanceDurationRulesForm({ fullDayHours: '30', halfDayHours: '4', earlyLeaveCutoffTime: '17:00', overtimeAfterHours: '9', shortSessionRequiresReview: false }).minPresentMinutes).toBe(1440);
  });
});

describe('own sales lookback', () => {
  it.each([
    [0, 1],
    [75, 60],
    ['x', 31],
    [7.9, 7],
  ])('clamps %j to %j', (value, days) => {
    expect(clampStaffOwnSalesLookbackDays(value)).toBe(days);
  });

  it('counts calendar days back from the shop’s today', () => {
    expect(staffOwnSalesEarliestDayKey(7, 'Asia/Kolkata', Date.parse('2025-03-10T06:30:00Z'))).toBe('2025-03-04');
    // 00:30 in India on 10 March is still 9 March in UTC.
    expect(staffOwnSalesEarliestDayKey(7, 'Asia/Kolkata', Date.parse('2025-03-09T19:00:00Z'))).toBe('2025-03-04');
    expect(staffOwnSalesEarliestDayKey(1, 'Asia/Kolkata', Date.parse('2025-03-01T06:30:00Z'))).toBe('2025-03-01');
  });
});

describe('day marks', () => {
  it.each([
    [{ status: 'PRESENT' }, 'P', 'P', 'PRESENT'],
    [{ status: 'HALF_DAY' }, 'H', 'H', 'HALF_DAY'],
    [{ status: 'ABSENT' }, 'A', 'A', 'ABSENT'],
    [{ status: 'PAID_LEAVE' }, 'L', 'L', 'PAID_LEAVE'],
    [{ status: 'PENDING_REVIEW' }, '?', 'R', null],
    [{ status: 'PRESENT', notes: '@pending_review: short session' }, '?', 'R', null],
    [null, '·', '·', null],
  ])('%j is %s on the grid and %s on the own page', (day, grid, own, highlight) => {
    expect(gridDayMark(day).letter).toBe(grid);
    expect(ownDayMark(day).letter).toBe(own);
    expect(highlightedStatus(day)).toBe(highlight);
  });

  it('shows the review tag as "Review: "', () => {
    expect(attendanceNotesText('@pending_review: short session')).toBe('Review: short session');
  });
});

describe('the marking buttons', () => {
  const owner = { canMark: true, canMarkOthers: true, canEditOthers: true, linkedStaffId: null };
  const manager = { canMark: true, canMarkOthers: true, canEditOthers: false, linkedStaffId: 'm' };
  const self = { canMark: true, canMarkOthers: false, canEditOthers: false, linkedStaffId: 's' };
  const viewer = { canMark: false, canMarkOthers: false, canEditOthers: false, linkedStaffId: 's' };
  it.each([
    ['the owner, an old decided day', owner, false, false, true, 'x', true],
    ['anyone while saving', owner, true, true, false, 'x', false],
    ['a manager, yesterday', manager, false, false, false, 'x', false],
    ['a manager, today, decided', manager, false, true, true, 'x', false],
    ['a manager, today, open', manager, false, true, false, 'x', true],
    ['self-marking, own row', self, false, true, false, 's', true],
    ['self-marking, another row', self, false, true, false, 'x', false],
    ['no marking right', viewer, false, true, false, 's', false],
  ])('%s', (_, caps, saving, isToday, decided, staffId, usable) => {
    expect(canUseMarkButton({ caps, saving, isToday, decided, staffId })).toBe(usable);
  });
});
