'use client';

import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { apiFetch, queryKeys } from '@/foundation/api';
import { formatINR } from '@/foundation/format';
import { useActiveBranch, useShopPath } from '@/foundation/shell';
import { useAuthStore } from '@/foundation/session';
import { Button } from '@/foundation/ui';
import { ComparisonTile, type Comparison } from './AnalyticsPage';
import { chartDayLabel, type ChartMetric } from '@/customers/reports/chartRows';
import { resolveShopDashboardBounds } from '@/customers/reports/dashboardBounds';
import { downloadBlob } from '@/customers/reports/downloadBlob';
import { defaultReportRange, reportPeriodQuery, type ReportPeriodPreset } from '@/customers/reports/periods';
import { DailyTrendChart, HourlySalesChart } from '@/customers/reports/ReportCharts';
import { ReportDateRangeBar } from '@/customers/reports/ReportDateRangeBar';
import { ReportChartCard, ReportKpiCard, ReportPageHeader, ReportPageShell, ReportToolbarCard } from '@/customers/reports/ReportFrame';
import { salesTimingCsv, type TimingReport } from '@/customers/reports/timingCsv';
import { useReportAccess } from './useReportAccess';

interface TimingAnswer extends TimingReport {
  summary: {
    totalSalesPaise: string;
    totalBills: number;
    avgBillValuePaise: string;
    peakHour: { label: string; salesPaise: string; billCount: number };
    peakDay: { date: string; salesPaise: string; billCount: number } | null;
  };
  comparison: Comparison | null;
}

const PRESETS: readonly ReportPeriodPreset[] = ['today', 'week', 'month', 'date', 'range'];

/** The period part of the timing query: a range is sent with its period word. */
function timingQuery(preset: ReportPeriodPreset, dates: { date: string; from: string; to: string }): string {
  return preset === 'range' ? `period=range&${reportPeriodQuery('range', dates)}` : reportPeriodQuery(preset, dates);
}

export function TimingPage() {
  const access = useReportAccess();
  const { shopPath } = useShopPath();
  const zone = useAuthStore((s) => s.timezone);
  const branchId = useActiveBranch().branchId ?? '';
  const [preset, setPreset] = useState<ReportPeriodPreset>('today');
  const [dates, setDates] = useState(() => ({ ...defaultReportRange(zone), date: defaultReportRange(zone).to }));
  const [metric, setMetric] = useState<ChartMetric>('revenue');
  const query = timingQuery(preset, dates);
  const timing = useQuery({
    queryKey: [...queryKeys.org(access.orgId), 'shop', 'timing', branchId, query],
    queryFn: () => apiFetch<TimingAnswer>(`/api/v1/shop/analytics/timing?${query}`),
    enabled: access.orgId !== '' && access.manages,
  });
  const label = resolveShopDashboardBounds(preset, dates.date, dates).label;
  if (!access.manages) {
    return (
      <ReportPageShell>
        <ReportPageHeader backHref={shopPath('/reports')} title="Sales timing analytics" description="Timing analytics are available to the owner only." />
      </ReportPageShell>
    );
  }
  const d = timing.data;
  const exportCsv = () => {
    if (!d) return;
    const file = salesTimingCsv(d, label);
    downloadBlob(new Blob([file.text], { type: 'text/csv;charset=utf-8' }), file.fileName);
  };
  return (
    <ReportPageShell>
      <ReportPageHeader
        backHref={shopPath('/reports')}
        title="Sales timing analytics"
        description={`Peak hours and busiest days — ${label.toLowerCase()}`}
        actions={
          <Button variant="outline" size="sm" disabled={!d} onClick={exportCsv}>
            Export CSV
          </Button>
        }
      />
      <ReportToolbarCard>
        <ReportDateRangeBar
          preset={preset}
          onPresetChange={setPreset}
          date={dates.date}
          onDateChange={(date) => setDates((v) => ({ ...v, date }))}
          from={dates.from}
          to={dates.to}
          onFromChange={(from) => setDates((v) => ({ ...v, from }))}
          onToChange={(to) => setDates((v) => ({ ...v, to }))}
          presets={PRESETS}
        />
        <div className="flex gap-1" role="group" aria-label="Metric">
          {(['revenue', 'bills'] as const).map((m) => (
            <Button key={m} size="sm" variant={metric === m ? 'secondary' : 'ghost'} aria-pressed={metric === m} onClick={() => setMetric(m)}>
              {m === 'revenue' ? 'Revenue' : 'Bill count'}
            </Button>
          ))}
        </div>
      </ReportToolbarCard>
      {timing.isPending ? <p className="text-sm text-muted-foreground">Loading timing analytics…</p> : null}
      {timing.isError ? <p className="text-sm text-destructive">{timing.error instanceof Error ? timing.error.message : 'Failed to load analytics'}</p> : null}
      {d ? (
        <>
          <div className="grid grid-cols-1 gap-3 sm:grid-cols-2 xl:grid-cols-4">
            <ReportKpiCard label="Total sales" value={formatINR(d.summary.totalSalesPaise)} hint={`${d.summary.totalBills} bills · avg ${formatINR(d.summary.avgBillValuePaise)}`} accent="violet" />
            <ReportKpiCard label="Peak hour" value={d.summary.peakHour.label} hint={`${formatINR(d.summary.peakHour.salesPaise)} · ${d.summary.peakHour.billCount} bills`} accent="amber" />
            {d.summary.peakDay ? <ReportKpiCard label="Peak day" value={chartDayLabel(d.summary.peakDay.date)} hint={`${formatINR(d.summary.peakDay.salesPaise)} · ${d.summary.peakDay.billCount} bills`} accent="cyan" /> : null}
            {d.comparison ? <ComparisonTile comparison={d.comparison} was={false} /> : null}
          </div>
          <ReportChartCard title={d.mode === 'single_day' ? 'Sales by hour' : 'Daily sales trend'} subtitle="Hover bars for exact values" accent="violet">
            {d.mode === 'single_day' ? <HourlySalesChart data={d.hourly} metric={metric} /> : <DailyTrendChart data={d.daily} metric={metric} />}
          </ReportChartCard>
          {d.mode === 'multi_day' ? (
            <ReportChartCard title="Busiest hour per day" accent="amber">
              <ul className="grid grid-cols-1 gap-1 text-sm sm:grid-cols-2 lg:grid-cols-3">
                {d.daily
                  .filter((day) => day.billCount > 0)
                  .map((day) => (
                    <li key={day.date} className="flex justify-between gap-2 rounded-md bg-muted/40 px-3 py-1.5">
                      <span className="font-medium">{chartDayLabel(day.date)}</span>
                      <span className="text-muted-foreground">{day.peakHourLabel ?? '—'}</span>
                      <span className="tabular-nums">
                        {formatINR(day.salesPaise)} · {day.billCount}
                      </span>
                    </li>
                  ))}
              </ul>
            </ReportChartCard>
          ) : null}
        </>
      ) : null}
    </ReportPageShell>
  );
}
