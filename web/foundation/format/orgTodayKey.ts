import { orgTimezone } from './orgTimezone';

const dayFormatters = new Map<string, Intl.DateTimeFormat>();

function dayFormatter(zone: string): Intl.DateTimeFormat {
  let f = dayFormatters.get(zone);
  if (!f) {
    f = new Intl.DateTimeFormat('en-US', {
      timeZone: zone,
      year: 'numeric',
      month: '2-digit',
      day: '2-digit',
      calendar: 'gregory',
      numberingSystem: 'latn',
    });
    dayFormatters.set(zone, f);
  }
  return f;
}

/** The calendar day of an instant in the organisation's time zone, as "YYYY-MM-DD". */
export function dateKeyInZone(instant: Date | number, zone?: string | null): string {
  const parts = dayFormatter(orgTimezone(zone)).formatToParts(instant);
  const get = (type: Intl.DateTimeFormatPartTypes) => parts.find((p) => p.type === type)?.value ?? '';
  return `${get('year').padStart(4, '0')}-${get('month')}-${get('day')}`;
}

/** Today in the organisation's time zone (never the UTC day), as "YYYY-MM-DD". */
export function orgTodayKey(zone?: string | null, now: Date | number = Date.now()): string {
  return dateKeyInZone(now, zone);
}
