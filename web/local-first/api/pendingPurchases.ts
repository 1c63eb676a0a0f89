/**
 * Purchases this device recorded and has not yet synchronised, where the cloud's answers do not
 * know them yet: merged into the first page of the cloud's purchase list, and opened from here.
 */
import { getActiveOrganizationId } from '@/foundation/api';
import { getLocalDb } from '../db/getLocalDb';
import type { LocalDbAdapter } from '../db/localDbAdapter';
import { purchaseRow, shopPurchaseOf } from './bookkeepingRoutes';
import { pathWithoutQuery } from './localApiPaths';
import { idOf, isRecord, limitParam, param, textOf, type LocalRecord } from './localRequest';

const PURCHASES = '/api/v1/shop/purchases';
const DETAIL = /^\/api\/v1\/shop\/purchases\/([^/]+)$/;

export function isPurchaseListGet(path: string, method: string): boolean {
  return method.toUpperCase() === 'GET' && pathWithoutQuery(path) === PURCHASES;
}

export function isPurchaseDetailGet(path: string, method: string): boolean {
  const match = DETAIL.exec(pathWithoutQuery(path));
  return method.toUpperCase() === 'GET' && match !== null && match[1] !== 'duplicate-check';
}

async function pendingPurchases(db: LocalDbAdapter): Promise<LocalRecord[]> {
  const orgId = getActiveOrganizationId();
  if (!orgId) return [];
  return (await db.getAll<unknown>('purchases', orgId)).filter(isRecord).filter((row) => row._pendingSync === true && row.status !== 'DISCARDED');
}

/** A purchase recorded here and not yet synchronised, as a whole `ShopPurchase`, or null. */
export async function tryLoadLocalPurchaseDetail(path: string, db: LocalDbAdapter = getLocalDb()): Promise<unknown> {
  const id = decodeURIComponent(DETAIL.exec(pathWithoutQuery(path))?.[1] ?? '');
  const found = (await pendingPurchases(db)).find((row) => idOf(row.id) === id);
  return found ? shopPurchaseOf(found) : null;
}

/** The cloud's first page of purchases with this device's pending ones (under the same filters) on top. */
export async function mergePendingLocalPurchasesIntoListPage(path: string, params: URLSearchParams, page: unknown, db: LocalDbAdapter = getLocalDb()): Promise<unknown> {
  if (param(params, 'cursor') || !isRecord(page) || !Array.isArray(page.items)) return page;
  const query = param(params, 'q')?.toLowerCase();
  const status = param(params, 'paymentStatus');
  const supplier = param(params, 'supplierId');
  const onPage = new Set(page.items.map((item) => (isRecord(item) ? idOf(item.id) : '')));
  const fresh = (await pendingPurchases(db))
    .map(purchaseRow)
    .filter((row) => !onPage.has(idOf(row.id)))
    .filter((row) => {
      const rowSupplier = row.supplier as { id: unknown; name: unknown };
      if (supplier && idOf(rowSupplier.id) !== supplier) return false;
      if (status && row.paymentStatus !== status) return false;
      if (!query) return true;
      return [rowSupplier.name, row.billNumber, row.purchaseNumber].some((field) => (textOf(field) ?? '').toLowerCase().includes(query));
    });
  if (fresh.length === 0) return page;
  const dateOf = (row: unknown) => (isRecord(row) ? (textOf(row.purchaseDate) ?? '') : '');
  const all = [...fresh, ...page.items].sort((a, b) => dateOf(b).localeCompare(dateOf(a)));
  const limit = limitParam(params, 25, 1, 100);
  const hasMore = all.length > limit || page.hasMore === true;
  const items = hasMore ? all.slice(0, limit) : all;
  const last = items[items.length - 1];
  return { ...page, items, hasMore, nextCursor: hasMore && isRecord(last) ? idOf(last.id) : (page.nextCursor ?? null) };
}
