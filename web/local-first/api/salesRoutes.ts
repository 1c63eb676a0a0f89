/** The bill lists, a bill, the bill-number lookup and the dashboard, from the device's sales. */
import { getActiveOrganizationId, readDevModeUnlock, type CursorPage } from '@/foundation/api';
import { mapLocalSaleListRow, normalizeLocalSaleRecord, type SaleListRow, type StoredSaleRecord } from '@/counter/invoice';
import { getLocalDb } from '../db/getLocalDb';
import type { LocalDbAdapter } from '../db/localDbAdapter';
import { activeSingleBranch, inBranchScope } from './branchScope';
import { invoiceKindFromSalesListPath, isSalesInvoiceDetailGet, pathWithoutQuery, SALES_LIST_PATHS, type SalesListKind } from './localApiPaths';
import { cursorPage, idOf, isRecord, limitParam, numberOf, param, textOf, timeOf, type LocalRecord, type LocalRequest } from './localRequest';
import { resolveShopDashboardBounds } from '@/customers/reports/dashboardBounds';
import { isInfiniteStock, isLowStockLevel } from '@/inventory/stock/stockRules';

export const INVOICE_NOT_FOUND = 'Invoice not found';

export function retailUnlocked(orgId: string): boolean {
  return readDevModeUnlock(orgId) !== null;
}

/** A bill deleted for good at the cloud: its record comes down so the device shows it nowhere. */
export function saleDeleted(sale: LocalRecord): boolean {
  return textOf(sale.status) === 'DELETED';
}

/** Anything but "RETAIL" counts as a tax bill. */
export function saleKindOf(sale: LocalRecord): SalesListKind {
  return sale.invoiceKind === 'RETAIL' ? 'RETAIL' : 'TAX';
}

interface SaleFilter {
  kind: SalesListKind | null;
  hideRetail: boolean;
  customerId: string | null;
  query: string | null;
}

function saleFilter(path: string, params: URLSearchParams, hideRetail: boolean): SaleFilter {
  return {
    kind: invoiceKindFromSalesListPath(path),
    hideRetail,
    customerId: param(params, 'customerId'),
    query: param(params, 'q')?.toLowerCase() ?? null,
  };
}

function filterSaleRows(sales: readonly LocalRecord[], filter: SaleFilter): SaleListRow[] {
  const branch = activeSingleBranch();
  const kept = sales.filter((sale) => {
    if (saleDeleted(sale)) return false;
    const kind = saleKindOf(sale);
    if (filter.kind !== null && kind !== filter.kind) return false;
    if (filter.hideRetail && kind === 'RETAIL') return false;
    const saleBranch = idOf(sale.branchId);
    if (branch && saleBranch !== '' && saleBranch !== branch) return false;
    return !filter.customerId || idOf(sale.customerId) === filter.customerId;
  });
  const rows = kept.map((sale) => mapLocalSaleListRow(sale as StoredSaleRecord));
  const query = filter.query;
  const matched = query
    ? rows.filter((row) => [row.billNumber, row.customerName, row.customerPhone].some((field) => (field ?? '').toLowerCase().includes(query)))
    : rows;
  return sortRowsNewestFirst(matched);
}

function sortRowsNewestFirst<T extends { createdAt: string }>(rows: readonly T[]): T[] {
  return [...rows].sort((a, b) => (timeOf(b.createdAt) ?? -Infinity) - (timeOf(a.createdAt) ?? -Infinity));
}

export function salesListLimit(params: URLSearchParams): number {
  return limitParam(params, 25, 1, 100);
}

export async function salesList(req: LocalRequest): Promise<CursorPage<SaleListRow>> {
  const rows = filterSaleRows(await req.rows('sales'), saleFilter(req.path, req.params, !retailUnlocked(req.orgId)));
  return cursorPage(rows, req.params, salesListLimit(req.params));
}

/** A sale the path may show: retail ones only with the unlock, and never through the tax path. */
function visibleSale(sale: LocalRecord | undefined, orgId: string, path: string): sale is LocalRecord {
  if (!sale || saleDeleted(sale)) return false;
  if (saleKindOf(sale) !== 'RETAIL') return true;
  return retailUnlocked(orgId) && invoiceKindFromSalesListPath(path) !== 'TAX';
}

export async function saleDetail(req: LocalRequest): Promise<unknown> {
  const id = req.segments[0] ?? '';
  const sale = (await req.rows('sales')).find((row) => idOf(row.id) === id);
  if (!visibleSale(sale, req.orgId, req.path)) throw new Error(INVOICE_NOT_FOUND);
  return normalizeLocalSaleRecord(sale);
}

export async function saleLookup(req: LocalRequest): Promise<unknown> {
  const bill = param(req.params, 'bill')?.toLowerCase();
  const sale = bill ? (await req.rows('sales')).find((row) => !saleDeleted(row) && (textOf(row.billNumber) ?? '').toLowerCase() === bill) : undefined;
  if (!sale || (saleKindOf(sale) === 'RETAIL' && !retailUnlocked(req.orgId))) throw new Error('No invoice found for this bill number');
  const status = textOf(sale.status) ?? 'COMPLETED';
  if (status !== 'COMPLETED') throw new Error('This invoice cannot be returned');
  const field = (name: string) => textOf(sale[name]);
  return {
    id: idOf(sale.id),
    billNumber: field('billNumber'),
    customerName: field('customerName'),
    customerPhone: field('customerPhone'),
    customerGstin: field('customerGstin'),
    customerId: field('customerId'),
    staffId: field('staffId'),
    status,
  };
}

/** A bill recorded here and not yet synchronised, for a detail call the cloud cannot answer yet. */
export async function tryLoadLocalSaleDetail(path: string, db: LocalDbAdapter = getLocalDb()): Promise<unknown> {
  const orgId = getActiveOrganizationId();
  if (!orgId || !isSalesInvoiceDetailGet(path, 'GET')) return null;
  const bare = pathWithoutQuery(path);
  const base = SALES_LIST_PATHS.find((prefix) => bare.startsWith(`${prefix}/`));
  if (!base) return null;
  const id = decodeURIComponent(bare.slice(base.length + 1));
  const sale = await db.getById<unknown>('sales', id);
  if (!isRecord(sale) || sale._pendingSync !== true) return null;
  if (idOf(sale.orgId) !== '' && idOf(sale.orgId) !== orgId) return null;
  const kind = invoiceKindFromSalesListPath(bare);
  if (kind !== null && saleKindOf(sale) !== kind) return null;
  return normalizeLocalSaleRecord(sale);
}

/** The cloud's first list page with this device's unsynchronised bills placed by their time. */
export async function mergePendingLocalSalesIntoListPage(
  path: string,
  params: URLSearchParams,
  page: unknown,
  db: LocalDbAdapter = getLocalDb(),
): Promise<unknown> {
  const orgId = getActiveOrganizationId();
  if (!orgId || param(params, 'cursor') || !isRecord(page) || !Array.isArray(page.items)) return page;
  const pending = (await db.getAll<unknown>('sales', orgId)).filter(isRecord).filter((sale) => sale._pendingSync === true);
  const onPage = new Set(page.items.map((item) => (isRecord(item) ? idOf(item.id) : '')));
  const fresh = filterSaleRows(pending, saleFilter(path, params, false)).filter((row) => !onPage.has(row.id));
  if (fresh.length === 0) return page;
  const all = sortRowsNewestFirst([...fresh, ...(page.items as { createdAt: string }[])]);
  const limit = salesListLimit(params);
  const hasMore = all.length > limit || page.hasMore === true;
  const items = hasMore ? all.slice(0, limit) : all;
  const last = items[items.length - 1] as { id?: unknown } | undefined;
  return { ...page, items, hasMore, nextCursor: hasMore && last ? idOf(last.id) : null };
}

const DASHBOARD_PERIODS = new Set(['week', 'month', 'date', 'range']);

function roundedPaise(value: unknown): bigint {
  const amount = numberOf(value);
  return amount === null ? 0n : BigInt(Math.round(amount));
}

export async function dashboard(req: LocalRequest): Promise<unknown> {
  // A range without a period word is still the range it names.
  const requested = param(req.params, 'period') ?? (param(req.params, 'from') && param(req.params, 'to') ? 'range' : 'today');
  const period = DASHBOARD_PERIODS.has(requested) ? requested : 'today';
  const bounds = resolveShopDashboardBounds(period, param(req.params, 'date'), {
    from: param(req.params, 'from'),
    to: param(req.params, 'to'),
  });
  const unlocked = retailUnlocked(req.orgId);
  const kindParam = param(req.params, 'invoiceKind');
  const branch = activeSingleBranch();
  const sales = (await req.rows('sales')).filter((sale) => {
    const at = timeOf(sale.createdAt ?? sale.soldAt);
    if (at === null || at < bounds.start.getTime() || at > bounds.end.getTime()) return false;
    const kind = saleKindOf(sale);
    if (kind === 'RETAIL' && (!unlocked || kindParam === 'TAX')) return false;
    if (kindParam === 'RETAIL' && kind !== 'RETAIL') return false;
    const saleBranch = idOf(sale.branchId);
    if (branch && saleBranch !== '' && saleBranch !== branch) return false;
    const status = textOf(sale.status) ?? 'COMPLETED';
    return status !== 'DRAFT' && status !== 'VOID' && status !== 'DELETED';
  });
  let total = 0n;
  let cost = 0n;
  const paymentSplit: Record<string, number> = {};
  for (const sale of sales) {
    total += roundedPaise(sale.totalPaise ?? sale.total);
    cost += roundedPaise(sale.totalCostPaise);
    const method = textOf(sale.paymentMethod) ?? 'OTHER';
    paymentSplit[method] = (paymentSplit[method] ?? 0) + 1;
  }
  // A stock row kept for no branch counts for every branch.
  const stock = (await req.rows('inventory')).filter((row) => idOf(row.branchId) === '' || inBranchScope(row, branch));
  let stockValue = 0;
  let lowStockCount = 0;
  for (const row of stock) {
    const quantity = numberOf(row.quantity) ?? 0;
    if (isLowStockLevel(quantity, numberOf(row.reorderLevel))) lowStockCount += 1;
    // Services and menu items carry a stand-in "unlimited" quantity: they are not stock on hand.
    if (!isInfiniteStock(quantity)) stockValue += ((numberOf(row.sellPaise) ?? 0) / 100) * quantity;
  }
  const recent = sortRowsNewestFirst(sales.map((sale) => mapLocalSaleListRow(sale as StoredSaleRecord))).slice(0, 10);
  return {
    period,
    salesPaise: total.toString(),
    invoiceCount: sales.length,
    paymentSplit,
    recentInvoices: recent,
    profitPaise: (total - cost).toString(),
    netProfitPaise: (total - cost).toString(),
    lowStockCount,
    stockValueRupees: Math.round(stockValue),
    salesByStaff: [],
    outstandingCreditPaise: '0',
    recentReturnsCount: 0,
    expenseTotalPaise: '0',
    totalCustomers: 0,
  };
}
