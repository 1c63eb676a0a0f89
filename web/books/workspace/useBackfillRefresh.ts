'use client';

import { useEffect, useRef } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { queryKeys } from '@/foundation/api';
import type { BooksStatus } from '../booksStatus';

/**
 * A key for the status's last automatic import of shop bills when it posted any, else null; a
 * new key means new bills are in the ledger.
 */
export function backfillKey(status: BooksStatus | null | undefined): string | null {
  const last = status?.booksBackfill;
  if (!last) return null;
  const posted = (last.salesPosted ?? 0) + (last.purchasesPosted ?? 0) + (last.expensesPosted ?? 0);
  return posted > 0 ? JSON.stringify(last) : null;
}

/**
 * Reads the organisation's books reports again once per new import the status reports. The
 * status itself is left alone, so reading it again can never start another round.
 */
export function useBackfillRefresh(orgId: string, status: BooksStatus | null | undefined): void {
  const client = useQueryClient();
  const key = backfillKey(status);
  const seen = useRef<string | null | undefined>(undefined);
  useEffect(() => {
    if (!status) return;
    const before = seen.current;
    seen.current = key;
    // The first status seen only sets the mark: the views are reading fresh figures already.
    if (before === undefined || key === null || key === before) return;
    const books = queryKeys.modules.books.all(orgId);
    const statusKey = queryKeys.modules.books.status(orgId);
    void client.invalidateQueries({
      predicate: (query) =>
        books.every((part, i) => query.queryKey[i] === part) &&
        !statusKey.every((part, i) => query.queryKey[i] === part),
    });
  }, [client, orgId, status, key]);
}
