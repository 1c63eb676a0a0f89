import { readStored, writeStored } from '@/foundation/api/pageStorage';
import { readBooksStatus, type BooksStatus } from './booksStatus';

export const BOOKS_STATUS_CACHE_PREFIX = 'kalvendrix.books.status.v1.';

export function booksStatusCacheKey(orgId: string): string {
  return `${BOOKS_STATUS_CACHE_PREFIX}${orgId}`;
}

/** The status last received from the cloud for the organisation, or null. */
export function readBooksStatusCache(orgId: string | null | undefined): BooksStatus | null {
  if (!orgId) return null;
  const text = readStored(booksStatusCacheKey(orgId));
  if (text === null) return null;
  try {
    const record = JSON.parse(text) as { status?: unknown } | null;
    return record && typeof record === 'object' ? readBooksStatus(record.status) : null;
  } catch {
    return null;
  }
}

export function writeBooksStatusCache(orgId: string, status: BooksStatus, cachedAt: Date = new Date()): void {
  writeStored(booksStatusCacheKey(orgId), JSON.stringify({ status, cachedAt: cachedAt.toISOString() }));
}
