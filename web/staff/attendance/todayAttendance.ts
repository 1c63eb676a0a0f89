/** The day board's rules: who is in, which day a page shows, and how a refused scan reads. */
import { isApiClientError } from '@/foundation/api/ApiClientError';
import { orgTodayKey } from '@/foundation/format/orgTodayKey';
import type { AttendanceSessionStatus } from './attendanceLabels';

export interface AttendanceRecord {
  id: string;
  staffId: string;
  date: string;
  status: 'PRESENT' | 'HALF_DAY' | 'ABSENT' | 'PAID_LEAVE' | 'PENDING_REVIEW';
  checkInAt: string | null;
  checkOutAt: string | null;
  overtimeHours?: number | null;
  notes?: string | null;
}

export interface AttendancePunchResult {
  action: 'CHECKED_IN' | 'NEEDS_CHECKOUT_CONFIRM' | 'CHECKED_OUT';
  staffId: string;
  staffName: string;
  attendanceId?: string;
  checkInAt?: string | null;
  checkOutAt?: string | null;
  checkInLabel?: string;
  durationLabel?: string;
  eventId?: string;
}

export interface AttendanceBoardRow {
  staff: { id: string; name: string; roleTitle?: string | null; attendanceBarcode?: string | null };
  attendance: Partial<AttendanceRecord> | null;
  sessionStatus: AttendanceSessionStatus;
  checkInLabel: string;
  checkOutLabel: string;
  durationLabel: string;
  date: string;
  checkInPhoto?: { id: string } | null;
  checkOutPhoto?: { id: string } | null;
}

export interface PartitionedAttendance<Row> {
  present: Row[];
  notPresent: Row[];
  checkedIn: Row[];
  checkedOut: Row[];
}

/** Present are the open and completed sessions; everyone else has not come in. */
export function partitionTodayAttendance<Row extends { sessionStatus: string }>(rows: readonly Row[]): PartitionedAttendance<Row> {
  const checkedIn = rows.filter((row) => row.sessionStatus === 'OPEN');
  const checkedOut = rows.filter((row) => row.sessionStatus === 'COMPLETED');
  const present = rows.filter((row) => row.sessionStatus === 'OPEN' || row.sessionStatus === 'COMPLETED');
  const notPresent = rows.filter((row) => row.sessionStatus !== 'OPEN' && row.sessionStatus !== 'COMPLETED');
  return { present, notPresent, checkedIn, checkedOut };
}

/** "3 present · 2 not in" */
export function attendanceCountsText(rows: readonly { sessionStatus: string }[]): string {
  const { present, notPresent } = partitionTodayAttendance(rows);
  return `${present.length} present · ${notPresent.length} not in`;
}

/** A day the owner still has to decide on. */
export function isPendingReview(attendance: Partial<AttendanceRecord> | null | undefined): boolean {
  if (!attendance) return false;
  return attendance.status === 'PENDING_REVIEW' || (typeof attendance.notes === 'string' && attendance.notes.includes('@pending_review'));
}

export const PHOTO_KEEP_DAYS = 45;

function dayNumber(key: string): number {
  return Date.UTC(Number(key.slice(0, 4)), Number(key.slice(5, 7)) - 1, Number(key.slice(8, 10))) / 86_400_000;
}

/** Whether the board's day is old enough that its punch photos are gone. */
export function photosDeletedForDay(date: string, today: string): boolean {
  return today.length === 10 && date.length === 10 && dayNumber(today) - dayNumber(date) > PHOTO_KEEP_DAYS;
}

/** The page's day: a "YYYY-MM-DD" not after the organisation's today, else today. */
export function resolveStaffDayDate(value: unknown, timezone: string | null | undefined, now: Date | number = Date.now()): string {
  const today = orgTodayKey(timezone, now);
  if (typeof value !== 'string' || !/^\d{4}-\d{2}-\d{2}$/.test(value)) return today;
  const ms = Date.parse(`${value}T00:00:00Z`);
  if (!Number.isFinite(ms) || new Date(ms).toISOString().slice(0, 10) !== value) return today;
  return value > today ? today : value;
}

export interface ScanFailureText {
  title: string;
  description: string;
}

/**
 * A refused scan as the dialog shows it. The error's code is read before its text, since the
 * API client replaces a FORBIDDEN answer's message with its own sentence.
 */
export function attendanceScanFailureText(error: unknown, { selfScanOnly = false }: { selfScanOnly?: boolean } = {}): ScanFailureText {
  const text = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  const code = isApiClientError(error) ? error.code : typeof (error as { code?: unknown } | null)?.code === 'string' ? String((error as { code: string }).code) : '';
  const has = (needle: string) => code === needle || text.includes(needle);
  if (has('STAFF_NOT_RECOGNIZED') || has('INVALID_BARCODE') || /staff not recognized|valid staff attendance barcode/i.test(text)) {
    return {
      title: 'Staff not recognized',
      description: 'Generate attendance barcodes in Staff → People (profile → Attendance barcode), then scan the SA-… code — not a product barcode.',
    };
  }
  if (has('STAFF_INACTIVE')) return { title: 'Staff account inactive', description: 'Attendance cannot be recorded.' };
  if (has('UNAUTHORIZED_BARCODE')) return { title: 'Unauthorized staff barcode', description: 'This barcode belongs to another organization.' };
  if (/not linked to a staff profile/i.test(text)) {
    return { title: 'Staff profile not linked', description: 'Ask the owner to link your login under Staff → People.' };
  }
  if (has('Not allowed to scan') || has('FORBIDDEN')) {
    const own = text.includes('own attendance') || (code === 'FORBIDDEN' && selfScanOnly);
    return {
      title: 'Scan not allowed',
      description: own
        ? 'You can only scan your own barcode. Ask the owner to enable “Mark others’ attendance” on your staff profile.'
        : 'Ask the owner to enable attendance marking on your staff profile (Staff → People → permissions).',
    };
  }
  // The device's own answer reads "CODE: words"; only the words are for the person.
  const words = code !== '' && text.startsWith(`${code}: `) ? text.slice(code.length + 2) : text;
  return { title: 'Scan failed', description: words || 'Something went wrong. Try again.' };
}
