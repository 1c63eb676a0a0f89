'use client';

import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import {
  apiFetch,
  BundledShellLink,
  Button,
  canManageOrg,
  Card,
  CardContent,
  cn,
  formatINR,
  hasPermission,
  isModuleEnabled,
  orgTodayKey,
  queryKeys,
  resolveShopHref,
  Sheet,
  SheetContent,
  SheetTitle,
  useAuthStore,
  useLayoutExtensions,
  useShopBranchConfig,
  useActiveBranch,
  useShopPath,
} from '@/foundation';
import { DashboardInvoiceFilters, InvoiceRow } from './DashboardInvoiceFilters';
import { DashboardPeriodBar } from './DashboardPeriodBar';
import { periodLabel, type DashboardPeriod } from './dashboardPeriod';
import { useShopDashboard, type ShopDashboardSummary, type StaffChoice } from './dashboardQueries';
import { dashboardHeaderBranch } from './headerBranch';
import { EMPTY_INVOICE_FILTERS, filterSortInvoices, type InvoiceFilterState } from './invoiceFilters';
import { SetupCard } from './SetupCard';
import { billCountText, staffCard } from './staffRows';
import { StaffSalesView } from './StaffSalesView';
import { ATTENDANCE_POLL_MS, splitTodayPresence } from './todayPresence';

function StatCard({ label, value, lines, href, testId }: { label: string; value: string; lines?: string[]; href?: string; testId?: string }) {
  const inner = (
    <CardContent className="p-4">
      <div className="text-xs font-medium text-muted-foreground">{label}</div>
      <div className="mt-1 text-2xl font-semibold tabular-nums">{value}</div>
      {lines?.map((line) => (
        <div key={line} className="mt-0.5 text-xs text-muted-foreground">
          {line}
        </div>
      ))}
    </CardContent>
  );
  return (
    <Card data-testid={testId}>{href ? <BundledShellLink href={href} className="block hover:bg-muted/40">{inner}</BundledShellLink> : inner}</Card>
  );
}

function useTodayPresence(enabled: boolean) {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const timezone = useAuthStore((s) => s.timezone);
  return useQuery({
    queryKey: [...queryKeys.dashboard(orgId), 'attendance-today'],
    queryFn: async () => splitTodayPresence(await apiFetch(`/api/v1/staff/attendance?board=today&date=${orgTodayKey(timezone)}`)),
    enabled: enabled && !!orgId,
    refetchInterval: ATTENDANCE_POLL_MS,
    refetchIntervalInBackground: true,
    refetchOnWindowFocus: false,
  });
}

function PresenceCard({ canSeeOthers, staffOn, ownOnly }: { canSeeOthers: boolean; staffOn: boolean; ownOnly: boolean }) {
  const presence = useTodayPresence(staffOn && canSeeOthers);
  const label = 'Today staff present';
  if (!staffOn) return <StatCard label={label} value="—" lines={['Enable staff in Features']} href="/settings/organization" />;
  if (!canSeeOthers && ownOnly) return <StatCard label={label} value="—" lines={['Tap to open your attendance']} href="/staff/me" />;
  const p = presence.data;
  const missing = p ? p.total - p.present : 0;
  return (
    <StatCard
      label={label}
      value={p ? `${p.present} / ${p.total}` : '—'}
      lines={p ? [missing === 0 ? 'Everyone is in — tap to review' : `${missing} not in — tap to see who`] : []}
      href="/staff/today"
      testId="presence-card"
    />
  );
}

function splitLine(summary: ShopDashboardSummary): string {
  return Object.entries(summary.paymentSplit)
    .map(([method, n]) => `${method} ${n}`)
    .join(' · ');
}

export function ShopDashboard({ period, onPeriod }: { period: DashboardPeriod; onPeriod(next: DashboardPeriod): void }) {
  const role = useAuthStore((s) => s.role);
  const modules = useAuthStore((s) => s.enabledModules);
  const timezone = useAuthStore((s) => s.timezone);
  const ownAttendance = useAuthStore((s) => s.linkedStaffCanViewAttendance);
  const extensions = useLayoutExtensions();
  const retail = extensions.useRetailUnlock();
  const scan = extensions.useStaffScanTool();
  const { branchKey } = useShopPath();
  const { branchId } = useActiveBranch();
  const branches = useShopBranchConfig();
  const [filters, setFilters] = useState<InvoiceFilterState>(EMPTY_INVOICE_FILTERS);
  const [details, setDetails] = useState(false);
  // The staff panel: closed, everyone's list, or straight at the person whose row was tapped.
  const [panel, setPanel] = useState<{ person: StaffChoice | null } | null>(null);
  const tax = useShopDashboard(period, 'TAX');
  const retailSummary = useShopDashboard(period, 'RETAIL', retail.unlocked);
  const shop = (path: string) => resolveShopHref(`/shop${path}`, branchKey);

  if (!isModuleEnabled(modules, 'shop_sales')) {
    return <p className="p-6 text-sm text-muted-foreground">Turn on Invoices in Manage Organization → Features.</p>;
  }
  const udhaarOn = isModuleEnabled(modules, 'shop_udhaar');
  const staffOn = isModuleEnabled(modules, 'staff');
  const inventoryOn = isModuleEnabled(modules, 'shop_inventory');
  const label = periodLabel(period);
  const branchName = dashboardHeaderBranch(branches.data, branchId);
  const data = tax.data;
  const card = data ? staffCard(data.salesByStaff, period.preset) : null;
  const scanLabel = scan.selfOnly ? 'My scan' : 'Scan staff';
  const invoices = data ? filterSortInvoices(data.recentInvoices, filters) : [];

  return (
    <div className="mx-auto flex w-full max-w-[80rem] flex-col gap-4 px-4 py-6 md:px-6">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-2xl font-semibold tracking-tight">Dashboard</h1>
          <p className="text-sm text-muted-foreground">
            Sales, staff performance, and recent invoices{branchName ? ` · ${branchName}` : ''}
          </p>
        </div>
        <BundledShellLink href={shop('/invoices/new')} className="inline-flex h-9 items-center rounded-md bg-primary px-4 text-sm font-medium text-primary-foreground">
          New invoice
        </BundledShellLink>
      </div>
      <DashboardPeriodBar period={period} today={orgTodayKey(timezone)} onChange={onPeriod} />
      <p className="text-sm text-muted-foreground" data-testid="period-label">
        {label}
      </p>
      <SetupCard />
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
        <BundledShellLink href={shop('/invoices/new')} className="rounded-lg border bg-primary/5 p-4 text-center font-medium hover:bg-primary/10">New bill</BundledShellLink>
        {inventoryOn ? <BundledShellLink href={shop('/inventory')} className="rounded-lg border p-4 text-center font-medium hover:bg-muted">Add stock</BundledShellLink> : null}
        {udhaarOn ? (
          <BundledShellLink href="/udhaar" className="rounded-lg border p-4 text-center font-medium hover:bg-muted">Collect udhaar</BundledShellLink>
        ) : scan.visible ? (
          <BundledShellLink href="/staff/scan" className="rounded-lg border p-4 text-center font-medium hover:bg-muted">{scanLabel}</BundledShellLink>
        ) : null}
        <BundledShellLink href="/reports" className="rounded-lg border p-4 text-center font-medium hover:bg-muted">See reports</BundledShellLink>
      </div>
      {retail.unlocked && retailSummary.data ? (
        <Card data-testid="private-space">
          <CardContent className="flex flex-wrap items-center justify-between gap-3 p-4">
            <div>
              <h2 className="font-semibold">Private space</h2>
              <p className="text-sm text-muted-foreground">Retail invoices for this period — hidden until dest mode is unlocked</p>
            </div>
            <div className="flex gap-6 text-sm">
              <span>Retail sales <strong className="tabular-nums">{formatINR(retailSummary.data.salesPaise)}</strong></span>
              <span>Retail bills <strong className="tabular-nums">{retailSummary.data.invoiceCount}</strong></span>
            </div>
            <BundledShellLink href="/invoices/retail" className="text-sm font-medium text-primary">Open retail bills</BundledShellLink>
          </CardContent>
        </Card>
      ) : null}
      {tax.isError ? <p className="text-sm text-destructive">Could not load dashboard</p> : null}
      <div className="grid gap-4 xl:grid-cols-[1fr_24rem]">
        <div className="flex min-w-0 flex-col gap-4">
          <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
            <StatCard label={`${label}'s sales`} value={data ? formatINR(data.salesPaise) : '—'} lines={data ? [splitLine(data)] : []} testId="sales-card" />
            <StatCard label={`${label}'s profit`} value={data ? formatINR(data.profitPaise) : '—'} lines={data?.netProfitPaise ? [`Net ${formatINR(data.netProfitPaise)}`] : []} />
            <StatCard label="Low stock" value={data ? String(data.lowStockCount) : '—'} lines={['Items to reorder']} href={`${shop('/inventory')}?filter=low`} />
            {udhaarOn ? (
              <StatCard label="Money owed to you" value={data ? formatINR(data.outstandingCreditPaise) : '—'} lines={['Outstanding udhaar']} href="/udhaar" testId="udhaar-card" />
            ) : (
              <PresenceCard canSeeOthers={hasPermission(role, 'attendance.view_all')} staffOn={staffOn} ownOnly={ownAttendance} />
            )}
          </div>
          {card && canManageOrg(role) && staffOn && card.rows.length > 0 ? (
            <Card data-testid="staff-card">
              <CardContent className="flex flex-col gap-2 p-4">
                <button type="button" className="text-left font-semibold hover:underline" onClick={() => setPanel({ person: null })}>
                  Sales by staff
                </button>
                <ul className="flex flex-col gap-2">
                  {card.rows.map((row) => (
                    <li key={row.staffId ?? row.name} data-testid="staff-row">
                      <button type="button" className="w-full text-left" onClick={() => setPanel({ person: { staffId: row.staffId, name: row.name } })}>
                        <span className="flex justify-between text-sm">
                          <span className="font-medium">{row.name}</span>
                          <span className="tabular-nums">
                            {formatINR(row.salesPaise)} · {billCountText(row.invoiceCount)}
                          </span>
                        </span>
                        {row.target ? (
                          <span className="mt-1 block" data-testid="target-bar">
                            <span className="block h-1.5 overflow-hidden rounded-full bg-muted">
                              <span
                                className={cn('block h-full rounded-full', row.target.reached ? 'bg-emerald-500' : 'bg-primary')}
                                style={{ width: `${Math.min(100, row.target.percent)}%` }}
                              />
                            </span>
                            <span className="text-xs text-muted-foreground">
                              {row.target.percent}% of ₹{row.targetRupees.toLocaleString('en-IN')} target
                            </span>
                          </span>
                        ) : null}
                      </button>
                    </li>
                  ))}
                </ul>
                {card.moreText ? (
                  <button type="button" className="text-left text-sm font-medium text-primary" onClick={() => setPanel({ person: null })}>
                    {card.moreText}
                  </button>
                ) : null}
              </CardContent>
            </Card>
          ) : null}
          <div>
            <Button variant="outline" size="sm" onClick={() => setDetails((d) => !d)}>
              {details ? 'Hide extra details' : 'Show more details'}
            </Button>
          </div>
          {details && data ? (
            <div className="flex flex-col gap-4" data-testid="dashboard-details">
              <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
                <StatCard label="Purchases" value={formatINR(data.purchaseTotalPaise)} />
                <StatCard label="Expenses" value={formatINR(data.expenseTotalPaise)} />
                <StatCard label="Invoices" value={String(data.invoiceCount)} />
                <StatCard label="Stock value" value={`₹${Math.round(data.stockValueRupees).toLocaleString('en-IN')}`} />
              </div>
              <h2 className="font-semibold">Shop overview</h2>
              <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
                <StatCard label="Products" value={String(data.totalProducts)} />
                <StatCard label="Customers" value={String(data.totalCustomers)} />
                <StatCard label="Active staff" value={String(data.totalStaff)} />
                <StatCard label="Top customer (30d)" value={data.topCustomer?.name ?? 'No sales yet'} />
              </div>
              <h2 className="font-semibold">Operations</h2>
              <div className="grid grid-cols-2 gap-3 lg:grid-cols-3">
                <StatCard label="Active offers" value={String(data.activeOffersCount)} lines={['Tap to manage offers']} href="/offers" />
                <StatCard label="Held bills" value={String(data.heldBillsCount)} lines={['30 min max · billing screen']} href={shop('/invoices/new')} />
                <StatCard label="Recent returns (7d)" value={String(data.recentReturnsCount)} lines={['Tap for return history']} href={shop('/returns')} />
              </div>
              <h2 className="font-semibold">Quick actions</h2>
              <div className="flex flex-wrap gap-2 text-sm">
                {[
                  ['New invoice', shop('/invoices/new')],
                  ['Invoice settings', shop('/invoices/settings')],
                  ...(inventoryOn ? [['Inventory', shop('/inventory')], ['Stock report', '/reports/stock']] : []),
                  ['All reports', '/reports'],
                  ['Offers & discounts', '/offers'],
                  ...(scan.visible ? [[scan.selfOnly ? 'My scan' : 'Scan Staff', '/staff/scan']] : []),
                ].map(([text, href]) => (
                  <BundledShellLink key={text} href={href!} className="rounded-md border px-3 py-2 hover:bg-muted">
                    {text}
                  </BundledShellLink>
                ))}
              </div>
            </div>
          ) : null}
        </div>
        <Card>
          <CardContent className="flex flex-col gap-3 p-4">
            <div className="flex items-center justify-between">
              <h2 className="font-semibold">Invoices ({label.toLowerCase()})</h2>
              <BundledShellLink href={shop('/invoices')} className="text-sm font-medium text-primary">
                View all
              </BundledShellLink>
            </div>
            <DashboardInvoiceFilters {...filters} paymentMethods={data ? Object.keys(data.paymentSplit) : []} onChange={setFilters} />
            {!data ? null : data.recentInvoices.length === 0 ? (
              <p className="text-sm text-muted-foreground">No invoices in this period.</p>
            ) : invoices.length === 0 ? (
              <p className="text-sm text-muted-foreground">No invoices match your search or filters.</p>
            ) : (
              <ul className="divide-y">
                {invoices.map((invoice) => (
                  <InvoiceRow key={invoice.id} invoice={invoice} href={shop(`/invoices/${encodeURIComponent(invoice.id)}`)} />
                ))}
              </ul>
            )}
          </CardContent>
        </Card>
      </div>
      <Sheet open={panel !== null} onOpenChange={(open) => (open ? undefined : setPanel(null))}>
        <SheetContent className="w-full overflow-y-auto sm:max-w-lg">
          <SheetTitle className="sr-only">Sales by staff</SheetTitle>
          {panel ? (
            <StaffSalesView
              key={panel.person?.staffId ?? panel.person?.name ?? ''}
              rows={data?.salesByStaff ?? []}
              initialPeriod={period}
              initialPerson={panel.person}
            />
          ) : null}
        </SheetContent>
      </Sheet>
    </div>
  );
}
