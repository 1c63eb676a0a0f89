import { apiFetch, getApiRuntime } from '@/foundation/api';
import type { LocalDbAdapter } from '@/local-first/db/localDbAdapter';
import { adjustBooksStatus, OFFLINE_DEFAULT_BOOKS_STATUS, readBooksStatus, type BooksStatus } from './booksStatus';
import { readBooksStatusCache, writeBooksStatusCache } from './booksStatusCache';
import { countPendingLocalSales } from './pendingLocalSales';

export const BOOKS_STATUS_PATH = '/api/v1/books/status';

export interface BooksStatusOptions {
  db?: LocalDbAdapter;
  isHub?: () => boolean;
  isOnline?: () => boolean;
  fetch?: <T>(path: string) => Promise<T>;
}

const pendingOf = (orgId: string, options: BooksStatusOptions) => countPendingLocalSales(orgId, options.db, options.isHub);

/** The device's last copy of the status, or the offline default when it has none. */
const cachedStatus = (orgId: string) => readBooksStatusCache(orgId) ?? OFFLINE_DEFAULT_BOOKS_STATUS;

/**
 * The device's copy of the cloud's figures, as the device's own API answers the status when the
 * cloud cannot: without the pending sales, which the status reader below adds once. Counted in
 * here as well, a read that fell back to the device counted each offline sale twice and cached
 * that, so every later read added them again.
 */
export function localBooksStatusCopy(orgId: string): BooksStatus {
  return cachedStatus(orgId);
}

/** The cached status (or the offline default) with the device's pending sales counted in. */
export async function resolveLocalBooksStatus(orgId: string, options: BooksStatusOptions = {}): Promise<BooksStatus> {
  const pending = await pendingOf(orgId, options);
  return adjustBooksStatus(cachedStatus(orgId), pending);
}

/**
 * The organisation's books status: the cloud's when it answers (cached as received), else the
 * device's last copy; either way with the device's pending sales counted in. A failed fetch is
 * no error: the books open with the last known figures.
 */
export async function fetchBooksStatus(orgId: string, options: BooksStatusOptions = {}): Promise<BooksStatus> {
  const pending = await pendingOf(orgId, options);
  const online = options.isOnline ?? (() => getApiRuntime().isOnline());
  if (online()) {
    try {
      const answer = await (options.fetch ?? apiFetch)<unknown>(BOOKS_STATUS_PATH);
      const status = readBooksStatus(answer ?? {});
      if (status) {
        writeBooksStatusCache(orgId, status);
        return adjustBooksStatus(status, pending);
      }
    } catch {
      // The cached copy answers below.
    }
  }
  return adjustBooksStatus(cachedStatus(orgId), pending);
}

/** After a local sale: make sure a status is cached, so the next answer counts the new sale. */
export async function refreshLocalBooksStatusAfterSale(orgId: string | null | undefined): Promise<void> {
  if (!orgId) return;
  if (readBooksStatusCache(orgId) === null) writeBooksStatusCache(orgId, OFFLINE_DEFAULT_BOOKS_STATUS);
}
