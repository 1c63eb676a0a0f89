import { afterEach, describe, expect, it, vi } from 'vitest';
import { dateKeyInZone, orgTodayKey } from './orgTodayKey';
import { orgTimezone } from './orgTimezone';

describe('organisation time zone', () => {
  it.each([
    [undefined, 'Asia/Kolkata'],
    [null, 'Asia/Kolkata'],
    ['  ', 'Asia/Kolkata'],
    ['Mars/Olympus', 'Asia/Kolkata'],
    [' Asia/Dubai ', 'Asia/Dubai'],
  ])('orgTimezone(%j) = %s', (zone, expected) => {
    expect(orgTimezone(zone)).toBe(expected);
  });
});

describe('organisation day', () => {
  afterEach(() => vi.useRealTimers());

  it.each([
    // 18:29 UTC is 23:59 in India; 18:30 UTC is already the next day there.
    ['2024-03-31T18:29:59Z', undefined, '2024-03-31'],
    ['2024-03-31T18:30:00Z', undefined, '2024-04-01'],
    ['2024-12-31T20:00:00Z', 'Asia/Kolkata', '2025-01-01'],
    ['2024-12-31T20:00:00Z', 'America/New_York', '2024-12-31'],
    ['2024-02-29T23:30:00Z', 'Pacific/Kiritimati', '2024-03-01'],
    ['2024-03-31T18:30:00Z', 'Not/AZone', '2024-04-01'],
  ])('at %s in %s the day is %s', (instant, zone, expected) => {
    expect(dateKeyInZone(new Date(instant), zone)).toBe(expected);
    expect(orgTodayKey(zone, new Date(instant))).toBe(expected);
  });

  it('takes today from the clock, not the UTC day', () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date('2024-08-14T19:00:00Z'));
    expect(new Date().toISOString().slice(0, 10)).toBe('2024-08-14');
    expect(orgTodayKey()).toBe('2024-08-15');
  });
});
