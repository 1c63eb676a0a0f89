/**
 * Today's attendance board as the dashboard's presence card reads it: who is in and who is not.
 * The staff area owns the board and its split; this reads its rows tolerantly.
 */
import { partitionTodayAttendance } from '@/staff/attendance/todayAttendance';

export interface PresenceSplit {
  present: number;
  total: number;
}

function rowsOf(answer: unknown): unknown[] {
  if (Array.isArray(answer)) return answer;
  const a = (answer ?? {}) as Record<string, unknown>;
  for (const key of ['rows', 'staff', 'board', 'items']) if (Array.isArray(a[key])) return a[key] as unknown[];
  return [];
}

export function splitTodayPresence(answer: unknown): PresenceSplit {
  const rows = rowsOf(answer)
    .filter((r): r is Record<string, unknown> => typeof r === 'object' && r !== null)
    .map((r) => ({ sessionStatus: typeof r.sessionStatus === 'string' ? r.sessionStatus : '' }));
  return { present: partitionTodayAttendance(rows).present.length, total: rows.length };
}

export const ATTENDANCE_POLL_MS = 30_000;
