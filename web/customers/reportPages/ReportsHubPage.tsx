'use client';

import { useQuery } from '@tanstack/react-query';
import { BarChart3, FileText, IndianRupee, Package, RotateCcw, TrendingUp, UserRound, Wallet } from 'lucide-react';
import { useState } from 'react';
import { apiFetch, queryKeys } from '@/foundation/api';
import { formatINR } from '@/foundation/format';
import { toWholePaise } from '@/foundation/money';
import { useActiveBranch, useShopPath } from '@/foundation/shell';
import { Button, ShopNavLink } from '@/foundation/ui';
import { useAuthStore } from '@/foundation/session';
import { reportHubCardAccentClass, reportHubIconClass } from '@/customers/reports/accents';
import { reportsHubAvailable, visibleHubCards } from '@/customers/reports/hubCards';
import { salesTileHint } from '@/customers/reports/hubText';
import { defaultReportRange, reportPeriodQuery, type ReportInvoiceKind, type ReportPeriodPreset } from '@/customers/reports/periods';
import { ReportDateRangeBar } from '@/customers/reports/ReportDateRangeBar';
import { ReportHero, ReportKpiCard, ReportPageShell, ReportSummaryTile, ReportToolbarCard } from '@/customers/reports/ReportFrame';
import { KindChoice } from '@/customers/reports/KindChoice';
import { InventoryInsightsPanel } from '@/inventory/stock';
import { isRestaurantShop } from '@/customers/reports/channels';
import { ChannelSection } from './ChannelSection';
import { useReportAccess } from './useReportAccess';

interface DashboardSummary {
  salesPaise: string;
  invoiceCount: number;
  paymentSplit: Record<string, number>;
  profitPaise?: string;
  netProfitPaise?: string;
  expenseTotalPaise?: string;
  lowStockCount?: number;
  stockValueRupees?: number;
  outstandingCreditPaise?: string;
  recentReturnsCount?: number;
  topCustomer?: { name: string; totalPaise: string; orderCount: number } | null;
}

const HUB_PRESETS: readonly ReportPeriodPreset[] = ['today', 'week', 'month', 'range'];

export function ReportsHubPage() {
  const access = useReportAccess();
  const sector = useAuthStore((s) => s.activeShopSector);
  const settings = useAuthStore((s) => s.activeOrgSettings);
  const { shopPath } = useShopPath();
  if (!reportsHubAvailable(access.manages, access.holds, access.moduleOn)) {
    return (
      <ReportPageShell>
        <ReportHero title="Reports unavailable" description="Enable shop modules and ensure your role has sales or profit access." />
      </ReportPageShell>
    );
  }
  const cards = visibleHubCards(access.holds, access.moduleOn);
  const restaurant = isRestaurantShop(sector, settings);
  return (
    <ReportPageShell>
      <ReportHero
        title="Reports"
        description="Profit, customers, inventory, and audit reports — color-coded at a glance."
        actions={
          <Button asChild>
            <ShopNavLink href={shopPath('/reports/analytics')}>
              <BarChart3 className="h-4 w-4" aria-hidden /> Open interactive analytics
            </ShopNavLink>
          </Button>
        }
      />
      {access.moduleOn('shop_sales') ? <PeriodSummary /> : null}
      <section aria-label="Reports" className="grid grid-cols-1 gap-3 sm:grid-cols-2 xl:grid-cols-3">
        {cards.map((card) => {
          const body = (
            <div className="flex items-start gap-3">
              <div className={reportHubIconClass(card.accent)}>
                <FileText className="h-4 w-4" aria-hidden />
              </div>
              <div className="min-w-0">
                <div className="font-semibold">{card.title}</div>
                <p className="mt-0.5 text-sm text-muted-foreground">{card.description}</p>
                {card.disabled ? <p className="mt-1 text-xs font-medium text-muted-foreground">Enable the module in Organization settings.</p> : null}
              </div>
            </div>
          );
          return card.disabled ? (
            <div key={card.title} className={reportHubCardAccentClass(card.accent, true)} aria-disabled="true">
              {body}
            </div>
          ) : (
            <ShopNavLink key={card.title} href={shopPath(card.route)} className={reportHubCardAccentClass(card.accent)}>
              {body}
            </ShopNavLink>
          );
        })}
      </section>
      {access.moduleOn('shop_inventory') && access.holds('shop.sales') ? (
        <section aria-label="Product performance" className="space-y-3">
          <div className="flex items-center justify-between gap-2">
            <h2 className="text-lg font-semibold">Product performance</h2>
            <Button asChild variant="outline" size="sm">
              <ShopNavLink href={shopPath('/inventory')}>Open inventory</ShopNavLink>
            </Button>
          </div>
          <InventoryInsightsPanel />
        </section>
      ) : null}
      {restaurant && access.holds('shop.profit.view') ? <ChannelSection orgId={access.orgId} /> : null}
    </ReportPageShell>
  );
}

function PeriodSummary() {
  const access = useReportAccess();
  const zone = useAuthStore((s) => s.timezone);
  const branchId = useActiveBranch().branchId ?? '';
  const [preset, setPreset] = useState<ReportPeriodPreset>('month');
  const [range, setRange] = useState(() => defaultReportRange(zone));
  const [kind, setKind] = useState<ReportInvoiceKind>('ALL');
  const sentKind: ReportInvoiceKind = access.retailAccess ? kind : 'TAX';
  const query = reportPeriodQuery(preset, range, sentKind);
  const summary = useQuery({
    queryKey: [...queryKeys.org(access.orgId), 'shop', 'dashboard', branchId, query],
    queryFn: () => apiFetch<DashboardSummary>(`/api/v1/shop/dashboard?${query}`),
    enabled: access.orgId !== '',
  });
  const d = summary.data;
  const profit = access.holds('shop.profit.view');
  const expense = toWholePaise(d?.expenseTotalPaise);
  const netProfit = toWholePaise(d?.netProfitPaise);
  return (
    <section aria-label="Period summary" className="space-y-3">
      <h2 className="text-lg font-semibold">Period summary</h2>
      <ReportToolbarCard>
        <ReportDateRangeBar preset={preset} onPresetChange={setPreset} from={range.from} to={range.to} onFromChange={(from) => setRange((r) => ({ ...r, from }))} onToChange={(to) => setRange((r) => ({ ...r, to }))} presets={HUB_PRESETS} />
        {access.retailAccess ? <KindChoice value={kind} onChange={setKind} labels={{ ALL: 'All bills', TAX: 'Tax invoices', RETAIL: 'Retail bills' }} /> : null}
      </ReportToolbarCard>
      {summary.isPending ? <p className="text-sm text-muted-foreground">Loading summary...</p> : null}
      {summary.isError ? <p className="text-sm text-destructive">{summary.error instanceof Error ? summary.error.message : 'Failed to load'}</p> : null}
      {d && d.invoiceCount === 0 && toWholePaise(d.salesPaise) === 0n ? <p className="text-sm text-muted-foreground">No summary data for this period.</p> : null}
      {d ? (
        <div className="grid grid-cols-1 gap-3 sm:grid-cols-2 xl:grid-cols-4">
          <ReportSummaryTile label="Sales" value={formatINR(d.salesPaise)} hint={salesTileHint(d)} icon={<IndianRupee className="h-4 w-4" />} accent="blue" testId="hub-sales" />
          {profit ? (
            <>
              <ReportKpiCard label="Gross profit" value={formatINR(d.profitPaise)} hint={expense > 0n ? `Expenses ${formatINR(expense)}` : undefined} icon={<TrendingUp className="h-4 w-4" />} accent="emerald" testId="hub-gross" />
              <ReportKpiCard label="Net profit" value={formatINR(netProfit)} tone={netProfit < 0n ? 'negative' : 'positive'} icon={<Wallet className="h-4 w-4" />} testId="hub-net" />
            </>
          ) : null}
          <ReportSummaryTile
            label="Inventory"
            value={`${d.lowStockCount ?? 0} low stock`}
            hint={(d.stockValueRupees ?? 0) > 0 ? `Stock value ₹${(d.stockValueRupees ?? 0).toLocaleString('en-IN')}` : undefined}
            icon={<Package className="h-4 w-4" />}
            accent="violet"
          />
          {toWholePaise(d.outstandingCreditPaise) > 0n ? <ReportSummaryTile label="Udhaar outstanding" value={formatINR(d.outstandingCreditPaise)} icon={<Wallet className="h-4 w-4" />} accent="rose" /> : null}
          {(d.recentReturnsCount ?? 0) > 0 ? <ReportSummaryTile label="Returns (7 days)" value={String(d.recentReturnsCount)} icon={<RotateCcw className="h-4 w-4" />} accent="amber" /> : null}
          {d.topCustomer ? (
            <ReportSummaryTile
              label="Top customer (all time)"
              value={d.topCustomer.name}
              hint={`${formatINR(d.topCustomer.totalPaise)} · ${d.topCustomer.orderCount} orders`}
              icon={<UserRound className="h-4 w-4" />}
              accent="indigo"
            />
          ) : null}
        </div>
      ) : null}
    </section>
  );
}
