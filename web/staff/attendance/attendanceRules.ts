/**
 * The organisation's attendance rules (shift timing, check-out durations) as stored in its
 * settings, read leniently so a damaged record falls back to the defaults, and the day marks
 * the staff page and the own page draw.
 */

export interface AttendanceShiftRules {
  enabled: boolean;
  shiftStartTime: string;
  gracePeriodMinutes: number;
  lateDeductionRupees: number;
  halfDayAfterMinutes: number | null;
}

export interface AttendanceDurationRules {
  minPresentMinutes: number;
  minHalfDayMinutes: number;
  shortSessionRequiresReview: boolean;
  earlyLeaveCutoffTime: string | null;
  overtimeAfterMinutes: number | null;
}

export const DEFAULT_ATTENDANCE_SHIFT_RULES: Readonly<AttendanceShiftRules> = Object.freeze({
  enabled: false,
  shiftStartTime: '09:00',
  gracePeriodMinutes: 15,
  lateDeductionRupees: 0,
  halfDayAfterMinutes: null,
});

export const DEFAULT_DURATION_RULES: Readonly<AttendanceDurationRules> = Object.freeze({
  minPresentMinutes: 480,
  minHalfDayMinutes: 240,
  shortSessionRequiresReview: true,
  earlyLeaveCutoffTime: null,
  overtimeAfterMinutes: null,
});

export type UnmarkedDayPolicy = 'PRESENT' | 'ABSENT' | 'EXCLUDED';
export const UNMARKED_DAY_POLICIES: readonly UnmarkedDayPolicy[] = ['PRESENT', 'ABSENT', 'EXCLUDED'];

function recordOf(value: unknown): Record<string, unknown> | null {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
}

function numeric(value: unknown): number | null {
  if (typeof value === 'number') return value;
  if (typeof value === 'string' && value.trim() !== '') return Number(value);
  return null;
}

/** A count of minutes or rupees: its whole part, or the fallback when unreadable or negative. */
function wholeOr(value: unknown, fallback: number): number {
  const n = numeric(value);
  return n === null || !Number.isFinite(n) || n < 0 ? fallback : Math.trunc(n);
}

/** Optional minutes: a non-negative number's whole part, else null (so "" and -5 are null). */
function optionalMinutes(value: unknown): number | null {
  const n = numeric(value);
  return n === null || !Number.isFinite(n) || n < 0 ? null : Math.trunc(n);
}

const TIME = /^(\d{1,2}):(\d{2})$/;

/** "HH:MM" (or "H:MM") → minutes after midnight; null when not a time of day. */
export function parseShiftTimeToMinutes(text: unknown): number | null {
  if (typeof text !== 'string') return null;
  const match = TIME.exec(text.trim());
  if (!match) return null;
  const hours = Number(match[1]);
  const minutes = Number(match[2]);
  if (hours > 23 || minutes > 59) return null;
  return hours * 60 + minutes;
}

/** A valid time written as "HH:MM", or null. */
function normalTime(value: unknown): string | null {
  const minutes = parseShiftTimeToMinutes(value);
  if (minutes === null) return null;
  return `${String(Math.floor(minutes / 60)).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`;
}

/** The stored shift rules (`attendanceShiftRules`); none → the defaults. */
export function readAttendanceShiftRules(stored: unknown): AttendanceShiftRules {
  const record = recordOf(stored);
  if (!record) return { ...DEFAULT_ATTENDANCE_SHIFT_RULES };
  const d = DEFAULT_ATTENDANCE_SHIFT_RULES;
  return {
    enabled: record.enabled === true,
    shiftStartTime: normalTime(record.shiftStartTime) ?? d.shiftStartTime,
    gracePeriodMinutes: wholeOr(record.gracePeriodMinutes, d.gracePeriodMinutes),
    lateDeductionRupees: wholeOr(record.lateDeductionRupees, d.lateDeductionRupees),
    halfDayAfterMinutes: optionalMinutes(record.halfDayAfterMinutes),
  };
}

/** The stored duration rules (`attendanceDurationRules`); none → the defaults. */
export function readAttendanceDurationRules(stored: unknown): AttendanceDurationRules {
  const record = recordOf(stored);
  if (!record) return { ...DEFAULT_DURATION_RULES };
  const d = DEFAULT_DURATION_RULES;
  return {
    minPresentMinutes: wholeOr(record.minPresentMinutes, d.minPresentMinutes),
    minHalfDayMinutes: wholeOr(record.minHalfDayMinutes, d.minHalfDayMinutes),
    shortSessionRequiresReview: record.shortSessionRequiresReview !== false,
    earlyLeaveCutoffTime: normalTime(record.earlyLeaveCutoffTime),
    overtimeAfterMinutes: optionalMinutes(record.overtimeAfterMinutes),
  };
}

/** The organisation's rule for days without any punch; "EXCLUDED" unless set. */
export function readUnmarkedDayPolicy(settings: unknown): UnmarkedDayPolicy {
  const value = recordOf(settings)?.unmarkedDayPolicy;
  return UNMARKED_DAY_POLICIES.includes(value as UnmarkedDayPolicy) ? (value as UnmarkedDayPolicy) : 'EXCLUDED';
}

/** What the shift card's fields hold, as typed. */
export interface AttendanceShiftRulesFormValues {
  enabled: boolean;
  shiftStartTime: string;
  gracePeriodMinutes: string;
  lateDeductionRupees: string;
  halfDayAfterMinutes: string;
}

/** What the duration card's fields hold, as typed (hours, a time). */
export interface AttendanceDurationRulesFormValues {
  fullDayHours: string;
  halfDayHours: string;
  earlyLeaveCutoffTime: string;
  overtimeAfterHours: string;
  shortSessionRequiresReview: boolean;
}

function formNumber(text: string): number {
  const n = Number(text.trim());
  return text.trim() === '' || !Number.isFinite(n) || n < 0 ? 0 : n;
}

/** Hours typed in a field as stored minutes: round(60 × hours), 0..1,440. */
function hoursToMinutes(text: string): number {
  return Math.min(1440, Math.round(60 * Math.min(24, formNumber(text))));
}

/** The shift card's fields as the record to save; negative or unreadable numbers become 0. */
export function readAttendanceShiftRulesForm(form: AttendanceShiftRulesFormValues): AttendanceShiftRules {
  const half = form.halfDayAfterMinutes.trim();
  return {
    enabled: form.enabled,
    shiftStartTime: normalTime(form.shiftStartTime) ?? DEFAULT_ATTENDANCE_SHIFT_RULES.shiftStartTime,
    gracePeriodMinutes: Math.min(240, Math.trunc(formNumber(form.gracePeriodMinutes))),
    lateDeductionRupees: Math.trunc(formNumber(form.lateDeductionRupees)),
    halfDayAfterMinutes: half === '' ? null : Math.trunc(formNumber(half)),
  };
}

/** The duration card's fields as the record to save. */
export function readAttendanceDurationRulesForm(form: AttendanceDurationRulesFormValues): AttendanceDurationRules {
  const overtime = form.overtimeAfterHours.trim();
  return {
    minPresentMinutes: hoursToMinutes(form.fullDayHours),
    minHalfDayMinutes: hoursToMinutes(form.halfDayHours),
    shortSessionRequiresReview: form.shortSessionRequiresReview,
    earlyLeaveCutoffTime: normalTime(form.earlyLeaveCutoffTime),
    overtimeAfterMinutes: overtime === '' ? null : hoursToMinutes(overtime),
  };
}

/** The stored rules as the cards' fields show them. */
export function shiftRulesFormValues(rules: AttendanceShiftRules): AttendanceShiftRulesFormValues {
  return {
    enabled: rules.enabled,
    shiftStartTime: rules.shiftStartTime,
    gracePeriodMinutes: String(rules.gracePeriodMinutes),
    lateDeductionRupees: String(rules.lateDeductionRupees),
    halfDayAfterMinutes: rules.halfDayAfterMinutes === null ? '' : String(rules.halfDayAfterMinutes),
  };
}

export function durationRulesFormValues(rules: AttendanceDurationRules): AttendanceDurationRulesFormValues {
  const hours = (minutes: number) => String(minutes / 60);
  return {
    fullDayHours: hours(rules.minPresentMinutes),
    halfDayHours: hours(rules.minHalfDayMinutes),
    earlyLeaveCutoffTime: rules.earlyLeaveCutoffTime ?? '',
    overtimeAfterHours: rules.overtimeAfterMinutes === null ? '' : hours(rules.overtimeAfterMinutes),
    shortSessionRequiresReview: rules.shortSessionRequiresReview,
  };
}
