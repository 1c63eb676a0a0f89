import type { PaiseInput } from '@/foundation/money';

export interface TimingReport {
  mode: 'single_day' | 'multi_day';
  hourly: readonly { hour: number; label: string; salesPaise: PaiseInput; billCount: number }[];
  daily: readonly { date: string; salesPaise: PaiseInput; billCount: number; peakHour?: number | null; peakHourLabel?: string | null }[];
}

// A value holding a comma, a quote or a line break is quoted, its quotes doubled; others stay as they are.
function cell(value: unknown): string {
  const text = value === null || value === undefined ? '' : String(value);
  return /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

/** The timing report as a file built on the device: one line per hour for a day, one per day otherwise. */
export function salesTimingCsv(report: TimingReport, periodLabel: string): { fileName: string; text: string } {
  const lines =
    report.mode === 'single_day'
      ? ['hour,label,sales_paise,bill_count', ...report.hourly.map((h) => [h.hour, h.label, h.salesPaise, h.billCount].map(cell).join(','))]
      : ['date,sales_paise,bill_count,peak_hour,peak_hour_label', ...report.daily.map((d) => [d.date, d.salesPaise, d.billCount, d.peakHour, d.peakHourLabel].map(cell).join(','))];
  return { fileName: `sales-timing-${periodLabel.replace(/\s+/g, '-')}.csv`, text: lines.join('\n') };
}
