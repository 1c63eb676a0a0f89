import { fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { DashboardPeriodBar } from './DashboardPeriodBar';
import type { DashboardPeriod } from './dashboardPeriod';

function Harness({ seen }: { seen(p: DashboardPeriod): void }) {
  const [period, setPeriod] = useState<DashboardPeriod>({ preset: 'today' });
  return (
    <DashboardPeriodBar
      period={period}
      today="2026-12-16"
      onChange={(next) => {
        seen(next);
        setPeriod(next);
      }}
    />
  );
}

describe('DashboardPeriodBar', () => {
  it('offers all five periods and keeps both ends when "Range" fills them in one go', () => {
    const seen = vi.fn();
    render(<Harness seen={seen} />);
    expect(screen.getAllByRole('button').map((b) => b.textContent)).toEqual(['Today', 'This week', 'This month', 'Date', 'Range']);
    fireEvent.click(screen.getByRole('button', { name: 'Range' }));
    const last = seen.mock.calls.at(-1)?.[0] as DashboardPeriod;
    expect(last.preset).toBe('range');
    expect(last.from).toMatch(/^\d{4}-\d{2}-\d{2}$/);
    expect(last.to).toMatch(/^\d{4}-\d{2}-\d{2}$/);

    fireEvent.click(screen.getByRole('button', { name: 'Date' }));
    expect(seen.mock.calls.at(-1)?.[0]).toEqual({ preset: 'date', date: '2026-12-16' });
    fireEvent.click(screen.getByRole('button', { name: 'This week' }));
    expect(seen.mock.calls.at(-1)?.[0]).toEqual({ preset: 'week' });
  });
});
