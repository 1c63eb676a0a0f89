import { afterEach, describe, expect, it, vi } from 'vitest';
import { computeExpectedCompletionDate } from './completionDate';

const cases: [string, { workOrderDate?: string; timeOfCompletion?: string; documentDate?: string }, string][] = [
  ['six months is 180 days', { workOrderDate: '2026-01-10', timeOfCompletion: '6 months' }, '2026-07-09'],
  ['"6months" reads as "6 months"', { workOrderDate: '2026-01-10', timeOfCompletion: '6months' }, '2026-07-09'],
  ['a year and a half is 548 days', { workOrderDate: '2026-01-10', timeOfCompletion: '1.5 years' }, '2027-07-12'],
  ['a number inside a sentence', { workOrderDate: '2026-01-10', timeOfCompletion: 'within 45 days of award' }, '2026-02-24'],
  ['upper case and weeks', { workOrderDate: '2026-01-10', timeOfCompletion: '2 Weeks' }, '2026-01-24'],
  ['no number: 30 days', { workOrderDate: '2026-01-10', timeOfCompletion: 'as per schedule' }, '2026-02-09'],
  ['short units alone', { workOrderDate: '2026-01-10', timeOfCompletion: '  2   yrs ' }, '2028-01-10'],
  ['the document date wins', { workOrderDate: '2026-01-10', timeOfCompletion: '6 months', documentDate: '2026-03-31' }, '2026-03-31'],
  ['document date without a time', { workOrderDate: '2026-01-10', documentDate: '2026-03-31' }, '2026-03-31'],
  ['an unreadable work order date gives the document date', { workOrderDate: '10/01/2026', timeOfCompletion: '6 months', documentDate: '2026-05-01' }, '2026-05-01'],
  ['an impossible work order date gives nothing to add to', { workOrderDate: '2026-02-30', timeOfCompletion: '6 months' }, ''],
  ['no work order date', { timeOfCompletion: '6 months', documentDate: '2026-03-31' }, ''],
  ['across a leap day', { workOrderDate: '2028-02-20', timeOfCompletion: '10 days' }, '2028-03-01'],
];

describe('computeExpectedCompletionDate', () => {
  afterEach(() => {
    vi.unstubAllEnvs();
  });

  it.each(cases)('%s', (_name, input, expected) => {
    expect(computeExpectedCompletionDate(input)).toBe(expected);
  });

  it.each(['Asia/Kolkata', 'America/Los_Angeles'])('gives the same calendar dates in %s', (zone) => {
    vi.stubEnv('TZ', zone);
    for (const [, input, expected] of cases) expect(computeExpectedCompletionDate(input)).toBe(expected);
  });
});
