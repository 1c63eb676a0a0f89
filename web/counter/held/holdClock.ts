/** Under this many milliseconds left a hold's countdown is marked urgent. */
export const HOLD_URGENT_MS = 5 * 60_000;

/** "<m>:<ss> left" until the reminder time, or "Reminder" once it passed. */
export function holdCountdown(expiresAt: string, nowMs: number): { label: string; urgent: boolean } {
  const at = Date.parse(expiresAt);
  const left = Number.isNaN(at) ? 0 : at - nowMs;
  if (left <= 0) return { label: 'Reminder', urgent: true };
  const seconds = Math.floor(left / 1000);
  const minutes = Math.floor(seconds / 60);
  return { label: `${minutes}:${String(seconds % 60).padStart(2, '0')} left`, urgent: left < HOLD_URGENT_MS };
}

/** "Held 4:05 pm" today, "Held 15 Dec, 4:05 pm" on another day. */
export function heldAtLabel(createdAt: string, now: Date): string {
  const at = new Date(createdAt);
  if (Number.isNaN(at.getTime())) return 'Held';
  const time = at.toLocaleTimeString('en-IN', { hour: 'numeric', minute: '2-digit', hour12: true });
  const sameDay = at.getFullYear() === now.getFullYear() && at.getMonth() === now.getMonth() && at.getDate() === now.getDate();
  if (sameDay) return `Held ${time}`;
  const day = at.toLocaleDateString('en-IN', { month: 'short', day: 'numeric' });
  return `Held ${day}, ${time}`;
}
