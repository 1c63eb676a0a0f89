/**
 * Today's attendance board as the dashboard's presence card reads it: who is in and who is not.
 * The staff area owns the board; this reads its rows tolerantly.
 */

export interface PresenceSplit {
  present: number;
  total: number;
}

const PRESENT = new Set(['PRESENT', 'LATE', 'HALF_DAY', 'CHECKED_IN', 'CHECKED_OUT', 'ON_DUTY']);

function rowsOf(answer: unknown): unknown[] {
  if (Array.isArray(answer)) return answer;
  const a = (answer ?? {}) as Record<string, unknown>;
  for (const key of ['rows', 'staff', 'board', 'items']) if (Array.isArray(a[key])) return a[key] as unknown[];
  return [];
}

export function splitTodayPresence(answer: unknown): PresenceSplit {
  const rows = rowsOf(answer).filter((r): r is Record<string, unknown> => typeof r === 'object' && r !== null);
  const present = rows.filter((r) => {
    const status = typeof r.status === 'string' ? r.status.toUpperCase() : '';
    return PRESENT.has(status) || (typeof r.checkInAt === 'string' && r.checkInAt !== '');
  }).length;
  return { present, total: rows.length };
}

export const ATTENDANCE_POLL_MS = 30_000;
