'use client';

import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { apiFetch, apiFetchBlob, queryKeys } from '@/foundation/api';
import { formatINR } from '@/foundation/format';
import { useActiveBranch, useShopPath } from '@/foundation/shell';
import { useAuthStore } from '@/foundation/session';
import { Button, cn } from '@/foundation/ui';
import { downloadBlob } from '@/customers/reports/downloadBlob';
import { comparisonPercentText } from '@/customers/reports/hubText';
import { KindChoice } from '@/customers/reports/KindChoice';
import { defaultReportRange, reportPeriodQuery, type ReportInvoiceKind, type ReportPeriodPreset } from '@/customers/reports/periods';
import { DailyTrendChart, HourlySalesChart, PaymentMixChart, StaffSalesChart, TopItemsChart } from '@/customers/reports/ReportCharts';
import { ReportDateRangeBar } from '@/customers/reports/ReportDateRangeBar';
import { ReportChartCard, ReportKpiCard, ReportPageHeader, ReportPageShell, ReportToolbarCard } from '@/customers/reports/ReportFrame';
import { PowerBiPanel } from '@/customers/reports/PowerBiPanel';
import { useReportAccess } from './useReportAccess';
import type { ChartMetric, DailyPoint, HourlyPoint, ItemSales, NamedSales, PaymentSlice } from '@/customers/reports/chartRows';

export interface Comparison {
  deltaPercent: number;
  salesPaise: string;
  billCount: number;
}

interface Overview {
  summary: { salesPaise: string; billCount: number; avgBillPaise: string; grossProfitPaise?: string; netProfitPaise?: string };
  comparison: Comparison | null;
  periodLabel: string;
  timing: { mode: 'single_day' | 'multi_day'; hourly: HourlyPoint[]; daily: DailyPoint[] };
  paymentMix: PaymentSlice[];
  staffLeaderboard: NamedSales[];
  topItems: ItemSales[];
  saleRegister: { id: string; billNumber: string | null; createdAt: string; customerName: string | null; paymentMethod: string; staffLabel: string; totalPaise: string }[];
}

type View = 'overview' | 'register' | 'bi';
const VIEWS: readonly [View, string][] = [
  ['overview', 'Charts'],
  ['register', 'Sale register'],
  ['bi', 'Power BI'],
];
const PRESETS: readonly ReportPeriodPreset[] = ['today', 'week', 'month', 'date', 'range'];
const EXPORTS: readonly [string, string][] = [
  ['sales', 'Sales register CSV'],
  ['items', 'Item-wise CSV'],
  ['staff', 'Staff CSV'],
  ['payments', 'Payments CSV'],
  ['daily', 'Daily trend CSV'],
];

export function ComparisonTile({ comparison, was }: { comparison: Comparison; was: boolean }) {
  const delta = comparisonPercentText(comparison.deltaPercent);
  const previous = `${formatINR(comparison.salesPaise)} · ${comparison.billCount} bills`;
  return <ReportKpiCard label="Vs previous period" value={delta.text} tone={delta.positive ? 'positive' : 'negative'} hint={was ? `Was ${previous}` : previous} testId="report-comparison" />;
}

export function AnalyticsPage() {
  const access = useReportAccess();
  const { shopPath } = useShopPath();
  const zone = useAuthStore((s) => s.timezone);
  const branchId = useActiveBranch().branchId ?? '';
  const [view, setView] = useState<View>('overview');
  const [preset, setPreset] = useState<ReportPeriodPreset>('month');
  const [dates, setDates] = useState(() => ({ ...defaultReportRange(zone), date: defaultReportRange(zone).to }));
  const [kind, setKind] = useState<ReportInvoiceKind>('ALL');
  const [metric, setMetric] = useState<ChartMetric>('revenue');
  const [downloading, setDownloading] = useState(false);
  const [exportError, setExportError] = useState<string | null>(null);
  const query = reportPeriodQuery(preset, dates, access.retailAccess ? kind : 'TAX');
  const overview = useQuery({
    queryKey: [...queryKeys.org(access.orgId), 'shop', 'analytics', branchId, query],
    queryFn: () => apiFetch<Overview>(`/api/v1/shop/analytics/overview?${query}`),
    enabled: access.orgId !== '',
    staleTime: 30_000,
  });
  const d = overview.data;
  const profit = access.holds('shop.profit.view');

  async function download(dataset: string) {
    setDownloading(true);
    setExportError(null);
    try {
      downloadBlob(await apiFetchBlob(`/api/v1/shop/analytics/export?${query}&dataset=${dataset}`), `shop-${dataset}.csv`);
    } catch (error) {
      setExportError(error instanceof Error ? error.message : 'Download failed');
    } finally {
      setDownloading(false);
    }
  }

  return (
    <ReportPageShell>
      <ReportPageHeader backHref={shopPath('/reports')} title="Interactive analytics" description="Charts, comparisons, and exports — live, color-coded visuals." />
      <ReportToolbarCard>
        <div className="flex flex-wrap gap-1" role="tablist" aria-label="View">
          {VIEWS.map(([key, label]) => (
            <Button key={key} size="sm" role="tab" aria-selected={view === key} variant={view === key ? 'default' : 'outline'} onClick={() => setView(key)}>
              {label}
            </Button>
          ))}
        </div>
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
        {access.retailAccess ? <KindChoice value={kind} onChange={setKind} labels={{ ALL: 'All bills', TAX: 'Tax invoices', RETAIL: 'Retail' }} /> : null}
        <div className="flex gap-1" role="group" aria-label="Metric">
          {(['revenue', 'bills'] as const).map((m) => (
            <Button key={m} size="sm" variant={metric === m ? 'secondary' : 'ghost'} aria-pressed={metric === m} onClick={() => setMetric(m)}>
              {m === 'revenue' ? 'Revenue' : 'Bills'}
            </Button>
          ))}
        </div>
      </ReportToolbarCard>
      {overview.isPending ? <p className="text-sm text-muted-foreground">Loading analytics…</p> : null}
      {overview.isError ? <p className="text-sm text-destructive">{overview.error instanceof Error ? overview.error.message : 'Failed to load analytics'}</p> : null}
      {d ? (
        <>
          <div className="grid grid-cols-1 gap-3 sm:grid-cols-2 xl:grid-cols-4">
            <ReportKpiCard label="Total sales" value={formatINR(d.summary.salesPaise)} hint={`${d.summary.billCount} bills · avg ${formatINR(d.summary.avgBillPaise)}`} accent="cyan" testId="analytics-total" />
            {d.comparison ? <ComparisonTile comparison={d.comparison} was /> : null}
            {profit && d.summary.grossProfitPaise !== undefined ? <ReportKpiCard label="Gross profit" value={formatINR(d.summary.grossProfitPaise)} hint="Sales − cost on bills" accent="emerald" /> : null}
            {profit && d.summary.netProfitPaise !== undefined ? <ReportKpiCard label="Net profit" value={formatINR(d.summary.netProfitPaise)} hint="After expenses" accent="violet" /> : null}
          </div>
          {view === 'overview' ? (
            <div className="grid grid-cols-1 gap-4 lg:grid-cols-2">
              <ReportChartCard title="Sales trend" subtitle={d.periodLabel} accent="blue" className="lg:col-span-2">
                {d.timing.mode === 'single_day' ? <HourlySalesChart data={d.timing.hourly} metric={metric} /> : <DailyTrendChart data={d.timing.daily} metric={metric} />}
              </ReportChartCard>
              <ReportChartCard title="Payment mix" subtitle="By collection amount" accent="amber">
                <PaymentMixChart data={d.paymentMix} />
              </ReportChartCard>
              <ReportChartCard title="Staff / cashier sales" subtitle="Top performers" accent="emerald">
                <StaffSalesChart data={d.staffLeaderboard} />
              </ReportChartCard>
              <ReportChartCard title="Top items" subtitle="Qty + revenue" accent="indigo" className="lg:col-span-2">
                <TopItemsChart data={d.topItems} />
              </ReportChartCard>
            </div>
          ) : null}
          {view === 'register' ? <SaleRegister rows={d.saleRegister} /> : null}
        </>
      ) : null}
      {view === 'bi' ? (
        <section className="space-y-3 rounded-xl border p-4">
          <h2 className="text-lg font-semibold">Power BI &amp; Excel</h2>
          <div className="flex flex-wrap gap-2">
            {EXPORTS.map(([dataset, label]) => (
              <Button key={dataset} variant="outline" size="sm" disabled={downloading} onClick={() => void download(dataset)}>
                {label}
              </Button>
            ))}
          </div>
          {exportError ? <p className="text-sm text-destructive">{exportError}</p> : null}
          <PowerBiPanel />
        </section>
      ) : null}
    </ReportPageShell>
  );
}

function SaleRegister({ rows }: { rows: Overview['saleRegister'] }) {
  return (
    <section className="rounded-xl border">
      <div className="border-b p-4">
        <h2 className="text-lg font-semibold">Sale register</h2>
        <p className="text-sm text-muted-foreground">{`Latest ${rows.length} bills in period — export full list from Power BI tab.`}</p>
      </div>
      <div className="overflow-x-auto">
        <table className="w-full text-sm">
          <thead className="text-left text-xs uppercase text-muted-foreground">
            <tr>
              {['Bill', 'Date', 'Customer', 'Payment', 'Staff', 'Total'].map((h) => (
                <th key={h} className={cn('px-4 py-2 font-medium', h === 'Total' && 'text-right')}>
                  {h}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {rows.map((row, i) => (
              <tr key={row.id} className={i % 2 === 1 ? 'bg-muted/40' : undefined}>
                <td className="px-4 py-2 font-medium">{row.billNumber ?? row.id.slice(0, 8)}</td>
                <td className="px-4 py-2">{new Date(row.createdAt).toLocaleString('en-IN', { dateStyle: 'medium', timeStyle: 'short' })}</td>
                <td className="px-4 py-2">{row.customerName ?? 'Walk-in'}</td>
                <td className="px-4 py-2">{row.paymentMethod}</td>
                <td className="px-4 py-2">{row.staffLabel}</td>
                <td className="px-4 py-2 text-right tabular-nums">{formatINR(row.totalPaise)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </section>
  );
}
