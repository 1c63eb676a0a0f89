import { describe, expect, it, vi } from 'vitest';
import type { ReactNode } from 'react';
import { renderHook } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { queryKeys } from '@/foundation/api';
import type { BooksStatus } from '../booksStatus';
import { backfillKey, useBackfillRefresh } from './useBackfillRefresh';

const at = (salesPosted: number, when: string): BooksStatus => ({
  currentPeriod: '122026',
  gstinConfigured: true,
  booksBackfill: { salesPosted, purchasesPosted: 0, expensesPosted: 0, at: when },
});

describe('useBackfillRefresh', () => {
  it('reads the reports again once per new import, never the status', () => {
    const client = new QueryClient();
    const reports = queryKeys.modules.books.reports('org-1', 'trial-balance', '122026');
    const status = queryKeys.modules.books.status('org-1');
    client.setQueryData(reports, { rows: [] });
    client.setQueryData(status, {});
    client.setQueryData(queryKeys.modules.books.reports('org-2', 'pnl', '122026'), {});
    const invalidated = vi.spyOn(client, 'invalidateQueries');
    const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
    const { rerender } = renderHook(({ s }: { s: BooksStatus | undefined }) => useBackfillRefresh('org-1', s), {
      wrapper,
      initialProps: { s: undefined as BooksStatus | undefined },
    });
    const steps: [BooksStatus, number][] = [
      [at(4, 'a'), 0], // the first status only sets the mark
      [{ ...at(4, 'a') }, 0], // the same import read again
      [at(2, 'b'), 1],
      [{ ...at(2, 'b') }, 1],
      [at(0, 'c'), 1], // an import that posted nothing
      [at(1, 'd'), 2],
    ];
    for (const [s, calls] of steps) {
      rerender({ s });
      expect(invalidated).toHaveBeenCalledTimes(calls);
    }
    expect(client.getQueryState(reports)?.isInvalidated).toBe(true);
    expect(client.getQueryState(status)?.isInvalidated).toBe(false);
    expect(client.getQueryState(queryKeys.modules.books.reports('org-2', 'pnl', '122026'))?.isInvalidated).toBe(false);
  });

  it.each([
    [undefined, null],
    [{ currentPeriod: '', gstinConfigured: false }, null],
    [at(0, 'x'), null],
    [at(3, 'x'), JSON.stringify(at(3, 'x').booksBackfill)],
  ])('keys %j as %j', (status, key) => {
    expect(backfillKey(status)).toBe(key);
  });
});
