'use client';

import { Button, DatePicker, DateRangePicker } from '@/foundation/ui';
import { useAuthStore } from '@/foundation/session';
import { DEFAULT_REPORT_PRESETS, REPORT_PERIOD_PRESETS, defaultReportRange, type ReportPeriodPreset } from './periods';

export interface ReportDateRangeBarProps {
  preset: ReportPeriodPreset;
  onPresetChange: (preset: ReportPeriodPreset) => void;
  date?: string;
  onDateChange?: (date: string) => void;
  from?: string;
  to?: string;
  onFromChange?: (from: string) => void;
  onToChange?: (to: string) => void;
  presets?: readonly ReportPeriodPreset[];
  /** The time zone whose calendar starts the range fields; the organisation's when not given. */
  zone?: string | null;
}

/** One button per period; "Date" brings a day picker, "Range" a from–to picker. */
export function ReportDateRangeBar({ preset, onPresetChange, date, onDateChange, from, to, onFromChange, onToChange, presets = DEFAULT_REPORT_PRESETS, zone: givenZone }: ReportDateRangeBarProps) {
  const orgZone = useAuthStore((s) => s.timezone);
  const zone = givenZone === undefined ? orgZone : givenZone;
  const choose = (key: ReportPeriodPreset) => {
    onPresetChange(key);
    if (key === 'range') {
      // The range reports where it stands, so the page asks for the range it shows.
      const start = defaultReportRange(zone);
      onFromChange?.(from || start.from);
      onToChange?.(to || start.to);
    }
  };
  return (
    <div className="flex flex-wrap items-center gap-2" role="group" aria-label="Period">
      {REPORT_PERIOD_PRESETS.filter((p) => presets.includes(p.key)).map((p) => (
        <Button key={p.key} size="sm" variant={preset === p.key ? 'default' : 'outline'} aria-pressed={preset === p.key} onClick={() => choose(p.key)}>
          {p.label}
        </Button>
      ))}
      {preset === 'date' ? <DatePicker value={date} onChange={(d) => onDateChange?.(d)} placeholder="Pick date" className="w-44" /> : null}
      {preset === 'range' ? <DateRangePicker from={from} to={to} onFromChange={(d) => onFromChange?.(d)} onToChange={(d) => onToChange?.(d)} className="w-64" /> : null}
    </div>
  );
}
