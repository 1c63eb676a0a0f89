export const DEFAULT_ORG_TIMEZONE = 'Asia/Kolkata';

const known = new Map<string, boolean>();

function isKnownTimeZone(zone: string): boolean {
  let ok = known.get(zone);
  if (ok === undefined) {
    try {
      new Intl.DateTimeFormat('en-US', { timeZone: zone });
      ok = true;
    } catch {
      ok = false;
    }
    known.set(zone, ok);
  }
  return ok;
}

/**
 * The organisation's time zone: its own when it has one this device knows,
 * else "Asia/Kolkata". A zone name the device cannot use would otherwise make
 * every date on the page throw.
 */
export function orgTimezone(zone?: string | null): string {
  const trimmed = (zone ?? '').trim();
  return trimmed !== '' && isKnownTimeZone(trimmed) ? trimmed : DEFAULT_ORG_TIMEZONE;
}
