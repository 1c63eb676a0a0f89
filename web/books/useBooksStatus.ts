'use client';

import { useQuery } from '@tanstack/react-query';
import { queryKeys } from '@/foundation/api';
import { readBooksStatusCache } from './booksStatusCache';
import { fetchBooksStatus } from './fetchBooksStatus';

/** A fetched status counts as fresh this long. */
export const BOOKS_STATUS_FRESH_MS = 60_000;

/** The organisation's books status, showing the cached copy while the cloud's loads. */
export function useBooksStatus(orgId: string | null | undefined) {
  return useQuery({
    queryKey: queryKeys.modules.books.status(orgId ?? ''),
    queryFn: () => fetchBooksStatus(orgId as string),
    enabled: Boolean(orgId),
    placeholderData: () => readBooksStatusCache(orgId) ?? undefined,
    staleTime: BOOKS_STATUS_FRESH_MS,
    refetchOnWindowFocus: false,
  });
}
