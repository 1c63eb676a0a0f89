import { orgTodayKey } from '@/foundation/format/orgTodayKey';
import { useAuthStore } from '@/foundation/session';
import { formatTimeLabel, formatWorkingDuration } from '@/staff/attendance/attendanceLabels';
import type { OutboxRow } from '../outbox/outboxRow';
import type { AttendanceScanInput } from '../api/localWriters';
import { idOf, isRecord, textOf, type LocalRecord } from '../api/localRequest';
import { afterOfflineWrite, commitOfflineWrite } from './commitOfflineWrite';
import { serialWrite } from './serialWrites';
import { writeContext } from './writeContext';

export const STAFF_BARCODE_PREFIX = 'SA-';
export const INVALID_BARCODE_TEXT = 'Please scan a valid staff attendance barcode.';
export const STAFF_NOT_RECOGNIZED_TEXT = 'Staff not recognized.';
export const STAFF_INACTIVE_TEXT = 'Attendance cannot be recorded.';
export const ALREADY_CHECKED_OUT_TEXT = "Already checked out today. Only an owner can change this day's attendance.";
export const NOT_LINKED_TEXT = 'Your login is not linked to a staff profile.';
export const SELF_SCAN_ONLY_TEXT = 'Not allowed to scan: you may record your own attendance only.';

export type ScanFailureCode = 'INVALID_BARCODE' | 'STAFF_NOT_RECOGNIZED' | 'STAFF_INACTIVE' | 'FORBIDDEN';

/** A refused scan: the user text, with the code the scan page tells the cases apart by. */
export function scanFailure(code: ScanFailureCode, text: string): Error & { code: ScanFailureCode } {
  return Object.assign(new Error(text), { code });
}

/** A scanned or stored code without blanks, in capitals. */
export function cleanAttendanceCode(value: unknown): string {
  return (typeof value === 'string' ? value : '').replace(/\s+/g, '').toUpperCase();
}

function findStaff(staff: readonly LocalRecord[], code: string): LocalRecord {
  if (code === '' || !code.startsWith(STAFF_BARCODE_PREFIX)) {
    // A product barcode (8 to 14 digits) scanned at the attendance counter by mistake.
    if (/^\d{8,14}$/.test(code)) throw scanFailure('INVALID_BARCODE', INVALID_BARCODE_TEXT);
    throw scanFailure('STAFF_NOT_RECOGNIZED', STAFF_NOT_RECOGNIZED_TEXT);
  }
  const member = staff.find((row) => cleanAttendanceCode(row.attendanceBarcode) === code);
  if (!member) throw scanFailure('STAFF_NOT_RECOGNIZED', STAFF_NOT_RECOGNIZED_TEXT);
  if (member.status !== undefined && member.status !== null && member.status !== 'ACTIVE') {
    throw scanFailure('STAFF_INACTIVE', STAFF_INACTIVE_TEXT);
  }
  return member;
}

/**
 * A cashier records attendance as its staff profile allows, as the cloud checks it: without a
 * linked profile not at all, and without "mark others" only its own. Refused here, offline, no
 * row is written that the cloud would refuse later.
 */
function checkScanSubject(staffId: string): void {
  const session = useAuthStore.getState();
  if (session.role !== 'CASHIER') return;
  if (!session.linkedStaffId) throw scanFailure('FORBIDDEN', NOT_LINKED_TEXT);
  if (session.linkedStaffAccess?.canMarkOthersAttendance === true || session.linkedStaffId === staffId) return;
  throw scanFailure('FORBIDDEN', SELF_SCAN_ONLY_TEXT);
}

function checkedIn(row: LocalRecord | undefined): boolean {
  return !!row && textOf(row.checkInAt) !== null;
}

function checkedOut(row: LocalRecord | undefined): boolean {
  return !!row && textOf(row.checkOutAt) !== null;
}

/**
 * One attendance scan on the device: the first scan of the shop's day checks the member in,
 * the next asks for confirmation, the confirmed one checks out, and a day already closed is
 * refused. Each change is stored with its "attendance.check_in" or "attendance.check_out" row
 * in one write; the event identifier (the request's, else a new one) is the row's, so a scan
 * sent again answers what it did the first time.
 */
export function applyBarcodeScanOffline(input: AttendanceScanInput): Promise<LocalRecord> {
  const { orgId } = input;
  return serialWrite(orgId, async () => {
    const context = writeContext();
    const zone = textOf(useAuthStore.getState().timezone);
    const code = cleanAttendanceCode(input.barcode);
    const member = findStaff((await context.db.getAll('staff', orgId)).filter(isRecord), code);
    const staffId = idOf(member.id);
    checkScanSubject(staffId);
    const staffName = textOf(member.name) ?? 'Staff';
    const now = context.now();
    const at = new Date(now).toISOString();
    const today = orgTodayKey(zone, now);
    const day = (await context.db.getAll('attendance', orgId))
      .filter(isRecord)
      .find((row) => idOf(row.staffId) === staffId && (textOf(row.date) ?? '').startsWith(today));
    const eventId = textOf(input.eventId) ?? context.newId();

    const checkInAnswer = (row: LocalRecord) => ({ action: 'CHECKED_IN', staffId, staffName, attendanceId: idOf(row.id), checkInAt: row.checkInAt, eventId });
    const checkOutAnswer = (row: LocalRecord) => ({
      action: 'CHECKED_OUT',
      staffId,
      staffName,
      attendanceId: idOf(row.id),
      checkInAt: row.checkInAt,
      checkOutAt: row.checkOutAt,
      durationLabel: formatWorkingDuration(row.checkInAt, row.checkOutAt, now),
      eventId,
    });

    const earlier = await context.db.getById<OutboxRow>('outbox', eventId);
    if (earlier && earlier.orgId === orgId && day) {
      if (earlier.kind === 'attendance.check_out') return checkOutAnswer(day);
      if (earlier.kind === 'attendance.check_in') return checkInAnswer(day);
    }

    let record: LocalRecord;
    let kind: 'attendance.check_in' | 'attendance.check_out';
    let payload: LocalRecord;
    if (checkedIn(day) && !checkedOut(day) && day) {
      if (!input.confirmCheckout) {
        return { action: 'NEEDS_CHECKOUT_CONFIRM', staffId, staffName, checkInAt: day.checkInAt, checkInLabel: formatTimeLabel(day.checkInAt, zone) };
      }
      record = { ...day, checkOutAt: at, _pendingSync: true };
      kind = 'attendance.check_out';
      payload = { barcode: code, confirmCheckout: true, eventId, deviceId: input.deviceId ?? null, staffId, at };
    } else if (checkedOut(day)) {
      throw new Error(ALREADY_CHECKED_OUT_TEXT);
    } else {
      record = { id: day ? idOf(day.id) : context.newId(), staffId, date: today, status: 'PRESENT', checkInAt: at, checkOutAt: null, _pendingSync: true };
      kind = 'attendance.check_in';
      payload = { barcode: code, eventId, deviceId: input.deviceId ?? null, staffId, at };
    }
    const id = idOf(record.id);
    const written = await commitOfflineWrite(context, orgId, {
      kind,
      clientId: eventId,
      build: () => ({ payload, rows: [{ store: 'attendance', row: { id, orgId, data: record } }] }),
    });
    // A scan is no bill: the sync it starts keeps to the usual spacing between runs.
    if (written) await afterOfflineWrite(context, orgId, 'unforced');
    return kind === 'attendance.check_out' ? checkOutAnswer(record) : checkInAnswer(record);
  });
}
