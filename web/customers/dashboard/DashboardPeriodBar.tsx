'use client';

import { useLayoutEffect, useRef } from 'react';
import { REPORT_PERIOD_PRESETS, ReportDateRangeBar } from '../reports';
import type { DashboardPeriod } from './dashboardPeriod';

const ALL_PRESETS = REPORT_PERIOD_PRESETS.map((p) => p.key);

/**
 * Today (the default), this week, this month, one day or a range of days: the reports' own
 * period bar, over the dashboard's period value.
 */
export function DashboardPeriodBar({ period, today, onChange }: { period: DashboardPeriod; today: string; onChange(next: DashboardPeriod): void }) {
  // Choosing "Range" reports the preset and both ends one after another, before the page has
  // rendered again: each change builds on the one just made, not on the rendered period.
  const latest = useRef(period);
  useLayoutEffect(() => {
    latest.current = period;
  }, [period]);
  const emit = (next: DashboardPeriod) => {
    latest.current = next;
    onChange(next);
  };
  const rangeEnds = () => (latest.current.preset === 'range' ? { from: latest.current.from, to: latest.current.to } : {});
  return (
    <ReportDateRangeBar
      presets={ALL_PRESETS}
      preset={period.preset}
      onPresetChange={(preset) => {
        if (preset === 'date') emit({ preset, date: period.date ?? today });
        else if (preset === 'range') emit({ preset, ...rangeEnds() });
        else emit({ preset });
      }}
      date={period.date ?? today}
      onDateChange={(date) => emit({ preset: 'date', date })}
      from={period.preset === 'range' ? period.from : undefined}
      to={period.preset === 'range' ? period.to : undefined}
      onFromChange={(from) => emit({ preset: 'range', ...rangeEnds(), from })}
      onToChange={(to) => emit({ preset: 'range', ...rangeEnds(), to })}
    />
  );
}
