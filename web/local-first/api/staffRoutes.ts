/** Staff, the attendance day and the scan, from the device's records. */
import { orgTodayKey } from '@/foundation/format/orgTodayKey';
import { useAuthStore } from '@/foundation/session';
import { deriveAttendanceSessionStatus, formatTimeLabel, formatWorkingDuration } from '@/staff/attendance/attendanceLabels';
import { idOf, isRecord, numberOf, param, textOf, type LocalRecord, type LocalRequest } from './localRequest';

function paiseText(value: unknown): string | null {
  const amount = numberOf(value);
  return amount === null ? null : String(Math.round(amount));
}

function statusOf(member: LocalRecord): 'ACTIVE' | 'LEFT' {
  return member.status === 'LEFT' ? 'LEFT' : 'ACTIVE';
}

export function staffRow(member: LocalRecord): LocalRecord {
  return {
    id: idOf(member.id),
    userId: textOf(member.userId),
    name: textOf(member.name) ?? 'Staff',
    phone: textOf(member.phone),
    email: textOf(member.email),
    roleKey: textOf(member.roleKey),
    roleTitle: textOf(member.roleTitle) ?? 'Staff',
    wagePaise: paiseText(member.wagePaise),
    wagePeriod: textOf(member.wagePeriod),
    paymentFrequency: textOf(member.paymentFrequency),
    overtimeRatePaise: paiseText(member.overtimeRatePaise),
    commissionType: textOf(member.commissionType) ?? 'NONE',
    commissionPercent: numberOf(member.commissionPercent),
    commissionAmountPaise: paiseText(member.commissionAmountPaise),
    attendanceBarcode: textOf(member.attendanceBarcode),
    status: statusOf(member),
    joinedAt: member.joinedAt ?? null,
    notes: textOf(member.notes),
  };
}

const byName = (a: LocalRecord, b: LocalRecord) => String(a.name).localeCompare(String(b.name));

export async function staffList(req: LocalRequest): Promise<unknown> {
  const status = param(req.params, 'status');
  const query = param(req.params, 'q')?.toLowerCase();
  return (await req.rows('staff'))
    .filter((member) => (status === 'ACTIVE' || status === 'LEFT' ? statusOf(member) === status : true))
    .filter((member) => !query || [member.name, member.phone].some((field) => (textOf(field) ?? '').toLowerCase().includes(query)))
    .map(staffRow)
    .sort(byName);
}

export async function billingStaff(req: LocalRequest): Promise<unknown> {
  return (await req.rows('staff'))
    .filter((member) => statusOf(member) === 'ACTIVE')
    .map(staffRow)
    .sort(byName)
    .map((row) => ({ id: row.id, name: row.name, roleTitle: row.roleTitle }));
}

export async function attendanceDay(req: LocalRequest): Promise<unknown> {
  const zone = textOf(useAuthStore.getState().timezone);
  // The shop's own calendar day: just after midnight in India the UTC day is still yesterday.
  const date = (param(req.params, 'date') ?? orgTodayKey(zone)).slice(0, 10);
  const rows = (await req.rows('attendance')).filter((row) => textOf(row.date)?.slice(0, 10) === date);
  const board = req.params.get('board');
  if (board !== '1' && board !== 'today') return rows;
  return (await req.rows('staff'))
    .filter((member) => member.status !== 'LEFT')
    .map(staffRow)
    .sort(byName)
    .map((staff) => {
      const attendance = rows.find((row) => idOf(row.staffId) === staff.id) ?? null;
      return {
        staff,
        attendance,
        sessionStatus: deriveAttendanceSessionStatus(attendance),
        checkInLabel: formatTimeLabel(attendance?.checkInAt, zone),
        checkOutLabel: formatTimeLabel(attendance?.checkOutAt, zone),
        durationLabel: formatWorkingDuration(attendance?.checkInAt, attendance?.checkOutAt),
        date,
      };
    });
}

export async function attendanceScan(req: LocalRequest): Promise<unknown> {
  const body = isRecord(req.body) ? req.body : {};
  try {
    return await req.writers.applyBarcodeScanOffline({
      orgId: req.orgId,
      userId: 'local-user',
      barcode: typeof body.barcode === 'string' ? body.barcode : String(body.barcode ?? ''),
      confirmCheckout: body.confirmCheckout === true,
      ...(typeof body.eventId === 'string' ? { eventId: body.eventId } : {}),
      deviceId: typeof body.deviceId === 'string' ? body.deviceId : null,
    });
  } catch (error) {
    const code = isRecord(error) && typeof error.code === 'string' && error.code !== '' ? error.code : 'SCAN_FAILED';
    const message = error instanceof Error ? error.message : String(error);
    throw Object.assign(new Error(`${code}: ${message}`), { code });
  }
}
