import { describe, expect, it } from 'vitest';
import { defaultReportRange, reportPeriodQuery } from './periods';

describe('reportPeriodQuery', () => {
  it.each([
    ['range', { from: '2026-04-01', to: '2027-03-31' }, undefined, 'from=2026-04-01&to=2027-03-31'],
    ['date', { date: '2026-05-10' }, undefined, 'period=date&date=2026-05-10'],
    ['month', {}, undefined, 'period=month'],
    ['today', {}, 'TAX', 'period=today&invoiceKind=TAX'],
    ['range', { from: '2026-05-01', to: '2026-05-31' }, 'RETAIL', 'from=2026-05-01&to=2026-05-31&invoiceKind=RETAIL'],
    ['date', { date: '2026-05-10&x=1' }, 'ALL', 'period=date&date=2026-05-10%26x%3D1&invoiceKind=ALL'],
  ] as const)('%s %j %s → %s', (preset, dates, kind, query) => {
    expect(reportPeriodQuery(preset, dates, kind)).toBe(query);
  });
});

describe('defaultReportRange', () => {
  it.each([
    // 01:30 IST on 1 June is still 31 May in UTC; the shop's month has turned.
    ['Asia/Kolkata', '2026-05-31T20:00:00Z', { from: '2026-06-01', to: '2026-06-01' }],
    ['UTC', '2026-05-31T20:00:00Z', { from: '2026-05-01', to: '2026-05-31' }],
    [undefined, '2026-05-17T06:00:00Z', { from: '2026-05-01', to: '2026-05-17' }],
  ])('%s at %s', (zone, at, range) => {
    expect(defaultReportRange(zone, new Date(at))).toEqual(range);
  });
});
