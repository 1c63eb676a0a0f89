import { orgTimezone } from '@/foundation/format/orgTimezone';

/** A stored ISO time in Indian English with date and time ("15 Dec 2026, 4:05 pm"); null when unreadable. */
export function formatStorageTime(iso: string | null | undefined, timezone?: string | null): string | null {
  if (!iso) return null;
  const at = new Date(iso);
  if (Number.isNaN(at.getTime())) return null;
  return new Intl.DateTimeFormat('en-IN', { dateStyle: 'medium', timeStyle: 'short', timeZone: orgTimezone(timezone) }).format(at);
}
