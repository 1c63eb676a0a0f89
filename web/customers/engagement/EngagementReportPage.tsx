'use client';

import { useQuery } from '@tanstack/react-query';
import { apiFetch, queryKeys } from '@/foundation/api';
import { ModuleGate } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useShopPath } from '@/foundation/shell';
import { NamedCountBarChart, PaymentMixChart } from '../reports/ReportCharts';
import { ReportChartCard, ReportKpiCard, ReportPageHeader, ReportPageShell } from '../reports/ReportFrame';
import { errorText } from '../shared';
import { ENGAGEMENT_REPORT_TITLES, engagementReportView, type EngagementReportKind } from './engagementReports';

const REPORT_MODULES: Readonly<Record<EngagementReportKind, string>> = {
  membership: 'shop_membership',
  loyalty: 'shop_loyalty',
  wallet: 'shop_wallet',
  'gift-cards': 'shop_gift_cards',
};

function Report({ kind }: { kind: EngagementReportKind }) {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const { shopPath } = useShopPath();
  const report = useQuery({
    queryKey: [...queryKeys.org(orgId), 'shop', 'engagement', 'report', kind],
    queryFn: ({ signal }) => apiFetch<unknown>(`/api/v1/shop/engagement/reports/${kind}`, { signal }),
    enabled: orgId !== '',
  });
  const { title, description } = ENGAGEMENT_REPORT_TITLES[kind];
  const view = report.data === undefined ? null : engagementReportView(kind, report.data);
  return (
    <ReportPageShell className="max-w-5xl">
      <ReportPageHeader backHref={shopPath('/reports')} title={title} description={description} />
      {report.isPending && orgId !== '' ? <p className="text-sm text-muted-foreground">Loading report…</p> : null}
      {report.isError ? (
        <p className="text-sm text-destructive" role="alert">
          {errorText(report.error, 'Failed to load report')}
        </p>
      ) : null}
      {view ? (
        <>
          <div className={view.tiles.length > 2 ? 'grid gap-3 sm:grid-cols-2 lg:grid-cols-4' : 'grid gap-3 sm:grid-cols-2'}>
            {view.tiles.map((tile) => (
              <ReportKpiCard key={tile.label} label={tile.label} value={tile.value} hint={tile.hint} tone={tile.tone} />
            ))}
          </div>
          <div className={view.balances ? 'grid gap-4 lg:grid-cols-2' : 'grid gap-4'}>
            {view.balances ? (
              <ReportChartCard title="Balance by status" accent="violet">
                <PaymentMixChart data={view.balances} />
              </ReportChartCard>
            ) : null}
            <ReportChartCard title={view.counts.title} subtitle={view.counts.subtitle} accent="rose">
              <NamedCountBarChart data={view.counts.rows} valueLabel={view.counts.valueLabel} />
            </ReportChartCard>
          </div>
        </>
      ) : null}
    </ReportPageShell>
  );
}

/** One of the four engagement reports, inside its programme's module gate. */
export function EngagementReportPage({ kind }: { kind: EngagementReportKind }) {
  return (
    <ModuleGate moduleKey={REPORT_MODULES[kind]}>
      <Report kind={kind} />
    </ModuleGate>
  );
}
