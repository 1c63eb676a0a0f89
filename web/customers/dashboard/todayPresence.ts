/**
 * Today's attendance board as the dashboard's presence card reads it: who is in and who is not.
 * The staff area owns the board; this reads its rows tolerantly.
 */

export interface PresenceSplit {
  present: number;
  total: number;
}

// The board marks each member's day by its session: open (checked in) or completed
// (checked in and out) both count as present, as the staff page's own split does.
const PRESENT_SESSIONS = new Set(['OPEN', 'COMPLETED']);

function rowsOf(answer: unknown): unknown[] {
  if (Array.isArray(answer)) return answer;
  const a = (answer ?? {}) as Record<string, unknown>;
  for (const key of ['rows', 'staff', 'board', 'items']) if (Array.isArray(a[key])) return a[key] as unknown[];
  return [];
}

export function splitTodayPresence(answer: unknown): PresenceSplit {
  const rows = rowsOf(answer).filter((r): r is Record<string, unknown> => typeof r === 'object' && r !== null);
  const present = rows.filter((r) => typeof r.sessionStatus === 'string' && PRESENT_SESSIONS.has(r.sessionStatus)).length;
  return { present, total: rows.length };
}

export const ATTENDANCE_POLL_MS = 30_000;
