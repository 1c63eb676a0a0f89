import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { buildCursorListUrl } from './cursorPages';
import { installFakeCloud } from './fakeCloud.testkit';
import { useInfiniteShopList } from './useInfiniteShopList';

const wrapper = ({ children }: { children: ReactNode }) => (
  <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>{children}</QueryClientProvider>
);

const buildUrl = (cursor: string | null, q: string) => buildCursorListUrl('/api/v1/shop/customers', { q, limit: 2 }, cursor);

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

async function flush(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

describe('useInfiniteShopList', () => {
  it('pages by cursor, joins pages without repeats and tells the first page’s total', async () => {
    const { seen } = installFakeCloud([
      { json: { data: { items: [{ id: 'a' }, { id: 'b' }], nextCursor: 'b', hasMore: true, total: 3 } } },
      { json: { data: { items: [{ id: 'b' }, { id: 'c' }], nextCursor: null, hasMore: false, total: 99 } } },
    ]);
    const { result } = renderHook(() => useInfiniteShopList<{ id: string }>({ queryKey: ['org', 'o', 'shop', 'customers'], buildUrl }), {
      wrapper,
    });
    await flush();
    expect(result.current.items.map((row) => row.id)).toEqual(['a', 'b']);
    expect(result.current.hasNextPage).toBe(true);

    await act(async () => {
      await result.current.fetchNextPage();
    });
    await flush();
    expect(result.current.items.map((row) => row.id)).toEqual(['a', 'b', 'c']);
    expect(result.current.total).toBe(3);
    expect(result.current.hasNextPage).toBe(false);
    expect(seen.map((request) => request.url)).toEqual(['/api/v1/shop/customers?limit=2', '/api/v1/shop/customers?limit=2&cursor=b']);
  });

  it('searches once the text has rested, keeping the previous rows on screen meanwhile', async () => {
    const { seen } = installFakeCloud([
      { json: { data: { items: [{ id: 'a' }], nextCursor: null, hasMore: false } } },
      { json: { data: { items: [{ id: 'r' }], nextCursor: null, hasMore: false } } },
    ]);
    const { result, rerender } = renderHook(
      ({ search }) => useInfiniteShopList<{ id: string }>({ queryKey: ['org', 'o', 'shop', 'customers'], buildUrl, search }),
      { wrapper, initialProps: { search: '' } },
    );
    await flush();
    rerender({ search: 'r' });
    await flush(100);
    rerender({ search: 'ravi' });
    await flush(299);
    expect(seen).toHaveLength(1);
    expect(result.current.items.map((row) => row.id)).toEqual(['a']);
    await flush(1);
    await flush();
    expect(seen.map((request) => request.url)).toEqual(['/api/v1/shop/customers?limit=2', '/api/v1/shop/customers?q=ravi&limit=2']);
    expect(result.current.items.map((row) => row.id)).toEqual(['r']);
    expect(result.current.isLoading).toBe(false);
  });
});
