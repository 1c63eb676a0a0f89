/**
 * Which cloud calls the device answers itself. Offline, every shop, books, sync and staff call is
 * answered from the local stores; online on a sync hub only the writes the device records first.
 */
import { getApiRuntime } from '@/foundation/api';
import { isInsideDesktopShell, isLocalSyncHub } from '../sync/syncHub';

export type SalesListKind = 'TAX' | 'RETAIL';

const LOCAL_PREFIXES: readonly string[] = ['/api/v1/shop/', '/api/v1/books/', '/api/v1/sync/'];
/** Every path that begins so (also "/api/v1/staffing") counts as a staff call. */
const STAFF_PREFIX = '/api/v1/staff';

const LOCAL_FIRST_POSTS: readonly string[] = [
  '/api/v1/shop/sales',
  '/api/v1/shop/tax-invoices',
  '/api/v1/shop/retail-invoices',
  '/api/v1/shop/returns',
  '/api/v1/shop/udhaar/payments',
  '/api/v1/shop/purchases',
  '/api/v1/shop/expenses',
  '/api/v1/shop/customers',
  '/api/v1/shop/engagement/membership/sell',
  '/api/v1/shop/engagement/membership/enroll',
  '/api/v1/staff/attendance/scan',
];
/** Bookkeeping writes an ordinary online browser leaves to the cloud. */
const SHELL_OR_OFFLINE_POSTS: ReadonlySet<string> = new Set(['/api/v1/shop/purchases', '/api/v1/shop/expenses']);

export const SALES_LIST_PATHS: readonly string[] = ['/api/v1/shop/sales', '/api/v1/shop/tax-invoices', '/api/v1/shop/retail-invoices'];

const STOCK_ROW_PATH = /^\/api\/v1\/shop\/inventory\/[^/]+$/;

export function pathWithoutQuery(path: string): string {
  const query = path.search(/[?#]/);
  return query === -1 ? path : path.slice(0, query);
}

function upper(method: string | undefined): string {
  return (method ?? 'GET').toUpperCase();
}

function isUnderLocalPrefixes(bare: string): boolean {
  return bare.startsWith(STAFF_PREFIX) || LOCAL_PREFIXES.some((prefix) => bare.startsWith(prefix));
}

export function isStockRowPatchPath(path: string): boolean {
  return STOCK_ROW_PATH.test(pathWithoutQuery(path));
}

/** A write the device records first, whatever device it is. */
function isLocalFirstWriteCall(path: string, method: string): boolean {
  const bare = pathWithoutQuery(path);
  const verb = upper(method);
  if (verb === 'PATCH') return isStockRowPatchPath(bare);
  if (verb !== 'POST' || !LOCAL_FIRST_POSTS.includes(bare)) return false;
  if (SHELL_OR_OFFLINE_POSTS.has(bare)) return isInsideDesktopShell() || !getApiRuntime().isOnline();
  return true;
}

export function isLocalFirstWrite(path: string, method: string): boolean {
  return isLocalSyncHub() && isLocalFirstWriteCall(path, method);
}

export function shouldHandleLocally(path: string, method: string): boolean {
  if (!getApiRuntime().isOnline()) return isUnderLocalPrefixes(pathWithoutQuery(path));
  return isLocalFirstWrite(path, method);
}

export function isSalesInvoiceListGet(path: string, method: string): boolean {
  return upper(method) === 'GET' && SALES_LIST_PATHS.includes(pathWithoutQuery(path));
}

export function isSalesInvoiceDetailGet(path: string, method: string): boolean {
  if (upper(method) !== 'GET') return false;
  const bare = pathWithoutQuery(path);
  return SALES_LIST_PATHS.some((base) => bare.startsWith(`${base}/`) && /^[^/]+$/.test(bare.slice(base.length + 1)));
}

export function invoiceKindFromSalesListPath(path: string): SalesListKind | null {
  const bare = pathWithoutQuery(path);
  if (bare.startsWith('/api/v1/shop/retail-invoices')) return 'RETAIL';
  if (bare.startsWith('/api/v1/shop/tax-invoices')) return 'TAX';
  return null;
}
