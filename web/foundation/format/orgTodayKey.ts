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

const clockFormatters = new Map<string, Intl.DateTimeFormat>();

/** How far the zone's wall clock runs ahead of UTC at an instant, in milliseconds. */
function zoneOffsetMs(instant: number, zone: string): number {
  let f = clockFormatters.get(zone);
  if (!f) {
    f = new Intl.DateTimeFormat('en-US', {
      timeZone: zone,
      hourCycle: 'h23',
      year: 'numeric',
      month: '2-digit',
      day: '2-digit',
      hour: '2-digit',
      minute: '2-digit',
      second: '2-digit',
      calendar: 'gregory',
      numberingSystem: 'latn',
    });
    clockFormatters.set(zone, f);
  }
  const parts = f.formatToParts(instant);
  const get = (type: Intl.DateTimeFormatPartTypes) => Number(parts.find((p) => p.type === type)?.value ?? 0);
  const wall = Date.UTC(get('year'), get('month') - 1, get('day'), get('hour'), get('minute'), get('second'));
  return wall - (instant - (instant % 1000 + 1000) % 1000);
}

/**
 * The instant a wall-clock time of the organisation's calendar day ("YYYY-MM-DD") happens in
 * its zone, whatever zone the machine runs in: 00:00 on "2026-12-17" in India is
 * 2026-12-16T18:30:00.000Z.
 */
export function zonedDayTime(day: string, zone?: string | null, hours = 0, minutes = 0, seconds = 0, ms = 0): Date {
  const tz = orgTimezone(zone);
  const [y, m, d] = day.slice(0, 10).split('-').map(Number) as [number, number, number];
  const wall = Date.UTC(y, m - 1, d, hours, minutes, seconds, ms);
  // Twice, so an offset that changes between the guess and the answer (a clock change) is met.
  const first = wall - zoneOffsetMs(wall, tz);
  return new Date(wall - zoneOffsetMs(first, tz));
}
