/** A local date-and-time field's value "YYYY-MM-DDTHH:mm" for a time. */
export function localMinuteValue(at: Date): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${at.getFullYear()}-${pad(at.getMonth() + 1)}-${pad(at.getDate())}T${pad(at.getHours())}:${pad(at.getMinutes())}`;
}

/** Today from 00:00 to 23:59 on the device's clock. */
export function defaultAreaRange(now: Date): { from: string; to: string } {
  const start = new Date(now.getFullYear(), now.getMonth(), now.getDate(), 0, 0);
  const end = new Date(now.getFullYear(), now.getMonth(), now.getDate(), 23, 59);
  return { from: localMinuteValue(start), to: localMinuteValue(end) };
}

/**
 * The range as the cloud reads it. The fields name whole minutes, so the end is the last instant
 * of its minute: "To 23:59" keeps the sales of 23:59:30.
 */
export function areaRangeQuery(from: string, to: string): { from: string; to: string } | null {
  const start = new Date(from);
  const end = new Date(to);
  if (Number.isNaN(start.getTime()) || Number.isNaN(end.getTime())) return null;
  end.setSeconds(59, 999);
  if (end.getTime() < start.getTime()) return null;
  return { from: start.toISOString(), to: end.toISOString() };
}
