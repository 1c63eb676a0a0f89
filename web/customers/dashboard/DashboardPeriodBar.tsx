'use client';

import { cn, Input } from '@/foundation';
import { PERIOD_LABELS, type DashboardPeriod, type PeriodPreset } from './dashboardPeriod';

const PRESETS: readonly { value: PeriodPreset; label: string }[] = [
  { value: 'today', label: PERIOD_LABELS.today },
  { value: 'week', label: PERIOD_LABELS.week },
  { value: 'month', label: PERIOD_LABELS.month },
  { value: 'date', label: 'Date' },
  { value: 'range', label: 'Range' },
];

/** Today (the default), this week, this month, one day or a range of days. */
export function DashboardPeriodBar({ period, today, onChange }: { period: DashboardPeriod; today: string; onChange(next: DashboardPeriod): void }) {
  function choose(preset: PeriodPreset) {
    if (preset === 'date') onChange({ preset, date: period.date ?? today });
    else if (preset === 'range') onChange({ preset, from: period.from ?? today, to: period.to ?? today });
    else onChange({ preset });
  }
  return (
    <div className="flex flex-wrap items-center gap-2" role="group" aria-label="Period">
      {PRESETS.map((p) => (
        <button
          key={p.value}
          type="button"
          aria-pressed={period.preset === p.value}
          className={cn(
            'h-8 rounded-full border px-3 text-sm',
            period.preset === p.value ? 'border-primary bg-primary text-primary-foreground' : 'border-border hover:bg-muted',
          )}
          onClick={() => choose(p.value)}
        >
          {p.label}
        </button>
      ))}
      {period.preset === 'date' ? (
        <Input type="date" aria-label="Day" className="h-8 w-40" value={period.date ?? today} max={today} onChange={(e) => onChange({ preset: 'date', date: e.target.value })} />
      ) : null}
      {period.preset === 'range' ? (
        <>
          <Input type="date" aria-label="From" className="h-8 w-40" value={period.from ?? today} max={period.to ?? today} onChange={(e) => onChange({ ...period, from: e.target.value })} />
          <Input type="date" aria-label="To" className="h-8 w-40" value={period.to ?? today} min={period.from} max={today} onChange={(e) => onChange({ ...period, to: e.target.value })} />
        </>
      ) : null}
    </div>
  );
}
