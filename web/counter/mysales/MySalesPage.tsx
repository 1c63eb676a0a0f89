'use client';

import { useQuery } from '@tanstack/react-query';
import { format, parseISO } from 'date-fns';
import { useState, type ReactNode } from 'react';
import { apiFetch, queryKeys } from '@/foundation/api';
import { formatINR, orgTodayKey } from '@/foundation/format';
import { isModuleEnabled } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { Button, Card, CardContent, Input, PageContainer, PageHeader } from '@/foundation/ui';
import { resolveShopDashboardBounds } from '@/customers/reports/dashboardBounds';
import { staffOwnSalesLookbackDays } from '@/staff';
import { useShopStaffUi } from '../cashier/useShopStaffUi';
import { paiseOf } from '../cashcount/cashCount';
import { clampToLookback, lookbackFirstDay, lookbackNotice, MY_SALES_PERIODS, staffInvoicesPath, type MySalesChoice } from './mySales';

interface StaffInvoicesAnswer {
  salesPaise: unknown;
  invoiceCount: number;
  invoices?: { id: string; billNumber?: string | null; totalPaise?: unknown; paymentMethod?: string | null; createdAt?: string | null; customerName?: string | null }[];
}

interface CommissionAnswer {
  invoiceCount: number;
  eligibleSalesPaise: unknown;
  commissionPaise: unknown;
  config: { commissionType: string };
}

function Notice({ text }: { text: string }) {
  return (
    <PageContainer>
      <PageHeader title="My sales" />
      <p className="text-sm text-muted-foreground">{text}</p>
    </PageContainer>
  );
}

/** The person and period the staff sales view below the tiles shows. */
export interface MySalesViewSlot {
  person: { staffId: string; name: string };
  period: { preset: MySalesChoice['period']; date: string; from: string; to: string };
}

/**
 * "My sales". The page that mounts it may hand in the shop's staff sales view for this one
 * person (bills and items with their filters); without it the bills are listed plainly.
 */
export function MySalesPage({ salesView }: { salesView?: (slot: MySalesViewSlot) => ReactNode } = {}) {
  const modules = useAuthStore((s) => s.enabledModules);
  const staffId = useAuthStore((s) => s.linkedStaffId);
  const ui = useShopStaffUi();
  if (!isModuleEnabled(modules, 'shop_sales') || !isModuleEnabled(modules, 'staff')) {
    return <Notice text="Turn on Invoices and Staff in Organization settings to view your sales." />;
  }
  if (!ui.canViewOwnSales) return <Notice text="Your owner has not enabled sales viewing on your staff profile." />;
  if (!staffId) return <Notice text="Your login is not linked to a staff profile. Ask the owner to link your account." />;
  return <MySalesView staffId={staffId} limited={!ui.hasFullShopAccess} salesView={salesView} />;
}

function Tile({ label, value, testId }: { label: string; value: string; testId?: string }) {
  return (
    <Card>
      <CardContent className="p-4">
        <div className="text-xs text-muted-foreground">{label}</div>
        <div className="mt-1 text-xl font-semibold tabular-nums" data-testid={testId}>
          {value}
        </div>
      </CardContent>
    </Card>
  );
}

function MySalesView({ staffId, limited, salesView }: { staffId: string; limited: boolean; salesView?: (slot: MySalesViewSlot) => ReactNode }) {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const zone = useAuthStore((s) => s.timezone);
  const settings = useAuthStore((s) => s.activeOrgSettings);
  const staffName = useAuthStore((s) => s.linkedStaffName);
  const today = orgTodayKey(zone);
  const days = staffOwnSalesLookbackDays(settings);
  const firstDay = limited ? lookbackFirstDay(days, zone) : null;
  const [asked, setAsked] = useState<MySalesChoice>({ period: 'month', date: today, from: today, to: today });
  const choice = clampToLookback(asked, firstDay);
  const bounds = resolveShopDashboardBounds(choice.period, choice.date, { from: choice.from, to: choice.to });
  const monthOf = bounds.end;

  const sales = useQuery({
    queryKey: [...queryKeys.org(orgId), 'shop', 'my-sales', staffId, choice],
    queryFn: () => apiFetch<StaffInvoicesAnswer>(staffInvoicesPath(choice, staffId, staffName)),
    enabled: orgId !== '',
  });
  const commission = useQuery({
    queryKey: [...queryKeys.org(orgId), 'staff', 'commission', staffId, monthOf.getFullYear(), monthOf.getMonth() + 1],
    queryFn: () => apiFetch<CommissionAnswer>(`/api/v1/staff/commission?year=${monthOf.getFullYear()}&month=${monthOf.getMonth() + 1}`),
    enabled: orgId !== '',
  });
  const monthLabel = format(monthOf, 'MMM yyyy');
  const c = commission.data;

  return (
    <PageContainer>
      <PageHeader title="My sales" description={`Bills you ran at the till and sales credited to you — ${bounds.label.toLowerCase()}`} />
      {firstDay ? <p className="mb-4 text-sm text-muted-foreground">{lookbackNotice(days, firstDay)}</p> : null}
      <div className="mb-4 flex flex-wrap items-end gap-2" role="group" aria-label="Period">
        {MY_SALES_PERIODS.map((p) => (
          <Button key={p.id} size="sm" variant={choice.period === p.id ? 'default' : 'outline'} onClick={() => setAsked((a) => ({ ...a, period: p.id }))}>
            {p.label}
          </Button>
        ))}
        {choice.period === 'date' ? (
          <Input type="date" aria-label="Date" value={choice.date} min={firstDay ?? undefined} max={today} onChange={(e) => setAsked((a) => ({ ...a, date: e.target.value }))} className="w-44" />
        ) : null}
        {choice.period === 'range' ? (
          <>
            <Input type="date" aria-label="From" value={choice.from} min={firstDay ?? undefined} max={today} onChange={(e) => setAsked((a) => ({ ...a, from: e.target.value }))} className="w-44" />
            <Input type="date" aria-label="To" value={choice.to} min={choice.from} max={today} onChange={(e) => setAsked((a) => ({ ...a, to: e.target.value }))} className="w-44" />
          </>
        ) : null}
      </div>
      <div className="mb-6 grid grid-cols-1 gap-3 sm:grid-cols-2 lg:grid-cols-5">
        <Tile label="Sales" value={formatINR(paiseOf(sales.data?.salesPaise))} testId="my-sales-total" />
        <Tile label="Bills" value={String(sales.data?.invoiceCount ?? 0)} />
        <Tile label={`Bills this month (${monthLabel})`} value={c ? String(c.invoiceCount) : '—'} />
        <Tile label="Eligible sales" value={c ? formatINR(paiseOf(c.eligibleSalesPaise)) : '—'} />
        <Tile label="Commission" value={!c ? '—' : c.config.commissionType === 'NONE' ? 'Not set on profile' : formatINR(paiseOf(c.commissionPaise))} />
      </div>
      {commission.isPending ? <p className="mb-4 text-sm text-muted-foreground">Loading commission…</p> : null}
      {commission.isError ? (
        <p className="mb-4 text-sm text-muted-foreground">
          Commission could not be loaded for this month. If the date is older than your lookback window, ask the owner for payroll details.
        </p>
      ) : null}
      {salesView ? (
        salesView({ person: { staffId, name: staffName ?? 'Me' }, period: { preset: choice.period, date: choice.date, from: choice.from, to: choice.to } })
      ) : (
      <Card>
        <CardContent className="p-0">
          {sales.isPending ? <p className="p-4 text-sm text-muted-foreground">Loading invoices…</p> : null}
          {sales.isError ? <p className="p-4 text-sm text-destructive">Failed to load sales</p> : null}
          {sales.data && (sales.data.invoices ?? []).length === 0 ? <p className="p-4 text-sm text-muted-foreground">No invoices found.</p> : null}
          <ul className="divide-y text-sm">
            {(sales.data?.invoices ?? []).map((bill) => (
              <li key={bill.id} className="flex items-center justify-between gap-2 px-4 py-2">
                <span>
                  <span className="font-medium">{bill.billNumber ?? bill.id}</span>
                  <span className="ml-2 text-muted-foreground">{bill.createdAt ? format(parseISO(bill.createdAt), 'd MMM, h:mm a') : ''}</span>
                </span>
                <span className="tabular-nums">
                  {formatINR(paiseOf(bill.totalPaise))} <span className="text-xs text-muted-foreground">{bill.paymentMethod ?? ''}</span>
                </span>
              </li>
            ))}
          </ul>
        </CardContent>
      </Card>
      )}
    </PageContainer>
  );
}
