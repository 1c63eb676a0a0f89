import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { resolveShopDashboardBounds } from './dashboardBounds';

const previousZone = process.env.TZ;
afterAll(() => {
  process.env.TZ = previousZone;
});

// Bounds are the device's own days, so each case holds in any zone the device runs in.
describe.each(['Asia/Kolkata', 'UTC'])('resolveShopDashboardBounds in %s', (zone) => {
  beforeAll(() => {
    process.env.TZ = zone;
  });
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });
  const at = (text: string) => {
    vi.setSystemTime(new Date(`${text}T15:00:00`));
  };
  const local = (text: string) => new Date(text);

  it.each([
    ['week', '2026-05-10', '2026-05-04T00:00:00.000', '2026-05-10T23:59:59.999', 'This week'], // a Sunday
    ['week', '2026-05-11', '2026-05-11T00:00:00.000', '2026-05-11T23:59:59.999', 'This week'], // a Monday
    ['month', '2026-05-17', '2026-05-01T00:00:00.000', '2026-05-17T23:59:59.999', 'This month'],
    ['today', '2026-05-17', '2026-05-17T00:00:00.000', '2026-05-17T23:59:59.999', 'Today'],
  ])('%s on %s', (preset, today, start, end, label) => {
    at(today);
    expect(resolveShopDashboardBounds(preset, null, {})).toEqual({ start: local(start), end: local(end), label });
  });

  it.each([
    [{ from: '2026-05-01', to: '2026-05-31' }, '2026-05-01T00:00:00.000', '2026-05-31T23:59:59.999', '1 May – 31 May 2026'],
    [{ from: '2026-04-01', to: '2027-03-31' }, '2026-04-01T00:00:00.000', '2027-03-31T23:59:59.999', '1 Apr – 31 Mar 2027'],
  ])('range %j', (range, start, end, label) => {
    at('2026-05-17');
    expect(resolveShopDashboardBounds('range', null, range)).toEqual({ start: local(start), end: local(end), label });
  });

  it('one chosen day', () => {
    at('2026-05-17');
    expect(resolveShopDashboardBounds('date', '2026-05-10')).toEqual({
      start: local('2026-05-10T00:00:00.000'),
      end: local('2026-05-10T23:59:59.999'),
      label: '10 May 2026',
    });
  });

  it.each([
    ['range', null, { from: '2026-05-01', to: '' }],
    ['range', null, { from: 'not-a-date', to: '2026-05-31' }],
    ['date', '2026-02-30', {}],
    ['date', '', {}],
    ['year', null, {}],
  ])('%s %s %j falls back to today', (preset, date, range) => {
    at('2026-05-17');
    expect(resolveShopDashboardBounds(preset, date, range)).toEqual({
      start: local('2026-05-17T00:00:00.000'),
      end: local('2026-05-17T23:59:59.999'),
      label: 'Today',
    });
  });
});
