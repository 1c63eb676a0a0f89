import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '@/foundation/session';
import { ReportDateRangeBar } from './ReportDateRangeBar';

// 19:00 UTC on 31 May is 00:30 on 1 June in India: the month has turned there, not in UTC.
const JUST_AFTER_INDIAN_MIDNIGHT = new Date('2026-05-31T19:00:00Z');

function chooseRange(props: { zone?: string | null; from?: string; to?: string }) {
  const reported = { preset: '', from: '', to: '' };
  render(
    <ReportDateRangeBar
      preset="month"
      onPresetChange={(p) => (reported.preset = p)}
      onFromChange={(f) => (reported.from = f)}
      onToChange={(t) => (reported.to = t)}
      {...props}
    />,
  );
  fireEvent.click(screen.getByRole('button', { name: 'Range' }));
  return reported;
}

describe('choosing "Range" reports where the range starts', () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(JUST_AFTER_INDIAN_MIDNIGHT);
    useAuthStore.setState({ timezone: 'Asia/Kolkata' });
  });
  afterEach(() => vi.useRealTimers());

  it.each([
    ["the organisation's calendar without a zone", undefined, { from: '2026-06-01', to: '2026-06-01' }],
    ['the given zone', 'UTC', { from: '2026-05-01', to: '2026-05-31' }],
    ['the given Indian zone', 'Asia/Kolkata', { from: '2026-06-01', to: '2026-06-01' }],
  ])('%s', (_case, zone, expected) => {
    expect(chooseRange({ zone })).toEqual({ preset: 'range', ...expected });
  });

  it('keeps dates already chosen', () => {
    expect(chooseRange({ zone: 'UTC', from: '2026-04-01', to: '2027-03-31' })).toEqual({ preset: 'range', from: '2026-04-01', to: '2027-03-31' });
  });
});
