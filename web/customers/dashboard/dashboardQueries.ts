'use client';

/** The dashboard's reads: the shop summary, a person's bills and items, setup status, projects. */
import { useQuery } from '@tanstack/react-query';
import { apiFetch, queryKeys, useActiveBranch, useAuthStore } from '@/foundation';
import type { DashboardInvoice } from './invoiceFilters';
import { periodQuery, type DashboardPeriod } from './dashboardPeriod';
import type { StaffSalesRow } from './staffRows';

export interface ShopDashboardSummary {
  salesPaise: string;
  invoiceCount: number;
  paymentSplit: Record<string, number>;
  profitPaise: string;
  netProfitPaise: string | null;
  lowStockCount: number;
  stockValueRupees: number;
  outstandingCreditPaise: string;
  recentReturnsCount: number;
  expenseTotalPaise: string;
  purchaseTotalPaise: string;
  totalProducts: number;
  totalCustomers: number;
  totalStaff: number;
  activeOffersCount: number;
  heldBillsCount: number;
  topCustomer: { name: string } | null;
  salesByStaff: StaffSalesRow[];
  recentInvoices: DashboardInvoice[];
}

const text = (v: unknown, fallback = '0') => (typeof v === 'string' ? v : typeof v === 'number' ? String(v) : fallback);
const num = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

export function readInvoice(value: unknown): DashboardInvoice | null {
  if (typeof value !== 'object' || value === null) return null;
  const row = value as Record<string, unknown>;
  const id = text(row.id, '');
  if (!id) return null;
  const staff = row.staff as { name?: unknown } | null | undefined;
  return {
    id,
    billNumber: text(row.billNumber, ''),
    customerName: typeof row.customerName === 'string' && row.customerName ? row.customerName : null,
    customerPhone: typeof row.customerPhone === 'string' && row.customerPhone ? row.customerPhone : null,
    createdAt: text(row.createdAt, ''),
    paymentMethod: text(row.paymentMethod, 'CASH'),
    totalPaise: text(row.totalPaise),
    staff: staff && typeof staff.name === 'string' && staff.name ? { name: staff.name } : null,
    salesBoyName: typeof row.salesBoyName === 'string' && row.salesBoyName ? row.salesBoyName : null,
  };
}

function readStaffRow(value: unknown): StaffSalesRow | null {
  if (typeof value !== 'object' || value === null) return null;
  const row = value as Record<string, unknown>;
  if (typeof row.name !== 'string' || !row.name) return null;
  return {
    staffId: typeof row.staffId === 'string' && row.staffId ? row.staffId : null,
    name: row.name,
    salesPaise: text(row.salesPaise),
    invoiceCount: num(row.invoiceCount),
    targetRupees: num(row.targetRupees),
    progressPercent: num(row.progressPercent),
  };
}

export function readDashboard(answer: unknown): ShopDashboardSummary {
  const a = (answer ?? {}) as Record<string, unknown>;
  const list = <T,>(v: unknown, read: (x: unknown) => T | null) => (Array.isArray(v) ? v.map(read).filter((x): x is T => x !== null) : []);
  const split: Record<string, number> = {};
  if (a.paymentSplit && typeof a.paymentSplit === 'object') {
    for (const [k, v] of Object.entries(a.paymentSplit as Record<string, unknown>)) split[k] = num(v);
  }
  const top = a.topCustomer as { name?: unknown } | null | undefined;
  return {
    salesPaise: text(a.salesPaise),
    invoiceCount: num(a.invoiceCount),
    paymentSplit: split,
    profitPaise: text(a.profitPaise),
    netProfitPaise: a.netProfitPaise === undefined || a.netProfitPaise === null ? null : text(a.netProfitPaise),
    lowStockCount: num(a.lowStockCount),
    stockValueRupees: num(a.stockValueRupees),
    outstandingCreditPaise: text(a.outstandingCreditPaise),
    recentReturnsCount: num(a.recentReturnsCount),
    expenseTotalPaise: text(a.expenseTotalPaise),
    purchaseTotalPaise: text(a.purchaseTotalPaise),
    totalProducts: num(a.totalProducts),
    totalCustomers: num(a.totalCustomers),
    totalStaff: num(a.totalStaff),
    activeOffersCount: num(a.activeOffersCount),
    heldBillsCount: num(a.heldBillsCount),
    topCustomer: top && typeof top.name === 'string' && top.name ? { name: top.name } : null,
    salesByStaff: list(a.salesByStaff, readStaffRow),
    recentInvoices: list(a.recentInvoices, readInvoice),
  };
}

export const SHOP_DASHBOARD_PATH = '/api/v1/shop/dashboard';

function periodKey(period: DashboardPeriod) {
  return [period.preset, period.date ?? '', period.from ?? '', period.to ?? ''];
}

/** The summary of one bill kind ("TAX", or "RETAIL" while retail bills are unlocked). */
export function useShopDashboard(period: DashboardPeriod, kind: 'TAX' | 'RETAIL', enabled = true) {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const { branchId } = useActiveBranch();
  return useQuery({
    queryKey: [...queryKeys.dashboard(orgId), 'shop', branchId ?? 'all', kind, ...periodKey(period)],
    queryFn: async () => {
      const query = periodQuery(period);
      query.set('invoiceKind', kind);
      return readDashboard(await apiFetch(`${SHOP_DASHBOARD_PATH}?${query.toString()}`));
    },
    enabled: enabled && !!orgId,
    refetchOnWindowFocus: false,
  });
}

export interface StaffChoice {
  staffId: string | null;
  name: string;
}

function staffQuery(person: StaffChoice, period: DashboardPeriod): URLSearchParams {
  const query = periodQuery(period);
  query.set('staffName', person.name);
  if (person.staffId) query.set('staffId', person.staffId);
  return query;
}

// A person's sales are counted in the active branch, as the summary is: each branch keeps its own.
export function useStaffInvoices(person: StaffChoice | null, period: DashboardPeriod) {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const { branchId } = useActiveBranch();
  return useQuery({
    queryKey: [...queryKeys.dashboard(orgId), 'staff-invoices', branchId ?? 'all', person?.staffId ?? person?.name ?? '', ...periodKey(period)],
    queryFn: async () => {
      const a = (await apiFetch(`${SHOP_DASHBOARD_PATH}/staff-invoices?${staffQuery(person!, period).toString()}`)) as Record<string, unknown>;
      const invoices = Array.isArray(a?.invoices) ? a.invoices.map(readInvoice).filter((x): x is DashboardInvoice => x !== null) : [];
      return { invoices, invoiceCount: num(a?.invoiceCount), salesPaise: text(a?.salesPaise) };
    },
    enabled: !!orgId && !!person,
    refetchOnWindowFocus: false,
  });
}

export interface StaffItem {
  key: string;
  label: string;
  qty: number;
  billCount: number;
  amountPaise: string;
}

export function useStaffItems(person: StaffChoice | null, period: DashboardPeriod, productQ: string, enabled: boolean) {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const filter = productQ.trim();
  const { branchId } = useActiveBranch();
  return useQuery({
    queryKey: [...queryKeys.dashboard(orgId), 'staff-items', branchId ?? 'all', person?.staffId ?? person?.name ?? '', filter, ...periodKey(period)],
    queryFn: async () => {
      const query = staffQuery(person!, period);
      if (filter) query.set('productQ', filter);
      const a = (await apiFetch(`${SHOP_DASHBOARD_PATH}/staff-items?${query.toString()}`)) as Record<string, unknown>;
      const items: StaffItem[] = Array.isArray(a?.items)
        ? a.items.map((raw) => {
            const r = raw as Record<string, unknown>;
            return { key: text(r.key, ''), label: text(r.label, ''), qty: num(r.qty), billCount: num(r.billCount), amountPaise: text(r.amountPaise) };
          })
        : [];
      return { items, totalQty: num(a?.totalQty), totalAmountPaise: text(a?.totalAmountPaise) };
    },
    enabled: enabled && !!orgId && !!person,
    refetchOnWindowFocus: false,
  });
}
