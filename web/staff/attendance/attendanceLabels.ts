/** How a member's attendance day reads on the board. */
import { orgTimezone } from '@/foundation/format/orgTimezone';

export type AttendanceSessionStatus = 'OPEN' | 'COMPLETED' | 'ABSENT';

const NO_TIME = '—';

function timeOf(value: unknown): number | null {
  if (typeof value !== 'string' && typeof value !== 'number' && !(value instanceof Date)) return null;
  const ms = new Date(value).getTime();
  return Number.isFinite(ms) ? ms : null;
}

export function deriveAttendanceSessionStatus(
  attendance: { checkInAt?: unknown; checkOutAt?: unknown } | null | undefined,
): AttendanceSessionStatus {
  const checkedIn = timeOf(attendance?.checkInAt) !== null;
  const checkedOut = timeOf(attendance?.checkOutAt) !== null;
  if (checkedIn && !checkedOut) return 'OPEN';
  if (checkedIn && checkedOut) return 'COMPLETED';
  return 'ABSENT';
}

export function formatTimeLabel(time: unknown, timezone?: string | null): string {
  const ms = timeOf(time);
  if (ms === null) return NO_TIME;
  return new Intl.DateTimeFormat('en-IN', { hour: 'numeric', minute: '2-digit', hour12: true, timeZone: orgTimezone(timezone) }).format(ms);
}

export function formatWorkingDuration(checkInAt: unknown, checkOutAt: unknown, now: number = Date.now()): string {
  const start = timeOf(checkInAt);
  if (start === null) return NO_TIME;
  const end = timeOf(checkOutAt) ?? now;
  const minutes = Math.floor(Math.max(0, end - start) / 60_000);
  if (minutes < 60) return `${minutes}m`;
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  return rest === 0 ? `${hours}h` : `${hours}h ${rest}m`;
}
