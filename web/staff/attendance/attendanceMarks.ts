/** A member-day's status as the marking buttons, the monthly grid and the own calendar show it. */
import type { AttendanceCapabilities } from '../access/attendanceCapabilities';

export type AttendanceDayStatus = 'PRESENT' | 'HALF_DAY' | 'ABSENT' | 'PAID_LEAVE' | 'PENDING_REVIEW';
export type MarkableStatus = Exclude<AttendanceDayStatus, 'PENDING_REVIEW'>;

export const MARKABLE_STATUSES: readonly { status: MarkableStatus; button: string }[] = [
  { status: 'PRESENT', button: 'Present' },
  { status: 'HALF_DAY', button: 'Half' },
  { status: 'ABSENT', button: 'Absent' },
  { status: 'PAID_LEAVE', button: 'Leave' },
];

export interface DayMark {
  letter: string;
  title: string;
}

const GRID_MARKS: Record<AttendanceDayStatus | 'NONE', DayMark> = {
  PRESENT: { letter: 'P', title: 'Present' },
  HALF_DAY: { letter: 'H', title: 'Half day' },
  ABSENT: { letter: 'A', title: 'Absent' },
  PAID_LEAVE: { letter: 'L', title: 'Paid leave' },
  PENDING_REVIEW: { letter: '?', title: 'Needs owner review' },
  NONE: { letter: '·', title: 'Not marked' },
};

const OWN_MARKS: Record<AttendanceDayStatus | 'NONE', DayMark> = {
  ...GRID_MARKS,
  PENDING_REVIEW: { letter: 'R', title: 'Pending review' },
};

export interface DayLike {
  status?: string | null;
  notes?: string | null;
}

const REVIEW_PREFIX = '@pending_review: ';

/** A day the owner still has to decide: its status says so, or its notes carry the review tag. */
export function isPendingReviewAttendance(day: DayLike | null | undefined): boolean {
  if (!day) return false;
  return day.status === 'PENDING_REVIEW' || (typeof day.notes === 'string' && day.notes.includes('@pending_review'));
}

/** Notes as a person reads them: the review tag shows as "Review: ". */
export function attendanceNotesText(notes: string | null | undefined): string {
  if (typeof notes !== 'string') return '';
  return notes.split(REVIEW_PREFIX).join('Review: ');
}

function statusKey(day: DayLike | null | undefined): AttendanceDayStatus | 'NONE' {
  if (!day) return 'NONE';
  if (isPendingReviewAttendance(day)) return 'PENDING_REVIEW';
  return day.status && day.status in GRID_MARKS ? (day.status as AttendanceDayStatus) : 'NONE';
}

/** The staff page's grid letter ("?" for a day waiting for review). */
export function gridDayMark(day: DayLike | null | undefined): DayMark {
  return GRID_MARKS[statusKey(day)];
}

/** The own page's calendar letter ("R" for a day waiting for review). */
export function ownDayMark(day: DayLike | null | undefined): DayMark {
  return OWN_MARKS[statusKey(day)];
}

/** The button to highlight for a day: none while it waits for review or is unmarked. */
export function highlightedStatus(day: DayLike | null | undefined): MarkableStatus | null {
  const key = statusKey(day);
  return key === 'NONE' || key === 'PENDING_REVIEW' ? null : key;
}

export interface MarkButtonInput {
  caps: Pick<AttendanceCapabilities, 'canMark' | 'canMarkOthers' | 'canEditOthers' | 'linkedStaffId'>;
  saving: boolean;
  isToday: boolean;
  /** The day already carries a decided status (present, half, absent, leave). */
  decided: boolean;
  staffId: string;
}

/**
 * Whether a row's marking buttons may be used: the user may mark, nothing is saving, the day is
 * today or the user may edit others, the day is undecided or the user may edit others, and the
 * row is the user's own member or the user may mark others.
 */
export function canUseMarkButton({ caps, saving, isToday, decided, staffId }: MarkButtonInput): boolean {
  return (
    caps.canMark &&
    !saving &&
    (isToday || caps.canEditOthers) &&
    (!decided || caps.canEditOthers) &&
    (caps.linkedStaffId === staffId || caps.canMarkOthers)
  );
}
