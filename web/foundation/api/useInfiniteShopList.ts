import { keepPreviousData, useInfiniteQuery, type QueryKey } from '@tanstack/react-query';
import { useDebouncedValue } from '../format/useDebouncedValue';
import { apiFetch } from './apiFetch';
import { flattenCursorPages, type CursorPage } from './cursorPages';

export interface InfiniteShopListOptions {
  readonly queryKey: QueryKey;
  /** The address of one page: the cursor of the page before (null for the first) and the search text in use. */
  readonly buildUrl: (cursor: string | null, search: string) => string;
  readonly enabled?: boolean;
  readonly search?: string;
  /** How long the search text must stay unchanged before it is used. */
  readonly debounceMs?: number;
}

export interface InfiniteShopList<T> {
  readonly items: T[];
  /** The first page's `total`, when it tells one. */
  readonly total: number | undefined;
  /** The first load is running (a new search keeps the previous pages on screen instead). */
  readonly isLoading: boolean;
  /** A fetch is running while the typed text differs from the one in use. */
  readonly isSearchPending: boolean;
  readonly hasNextPage: boolean;
  readonly isFetchingNextPage: boolean;
  readonly fetchNextPage: () => Promise<unknown>;
  readonly refetch: () => Promise<unknown>;
  readonly error: Error | null;
}

/** A shop list read page by page with its cursor, searched as the user types. */
export function useInfiniteShopList<T>({
  queryKey,
  buildUrl,
  enabled = true,
  search = '',
  debounceMs = 300,
}: InfiniteShopListOptions): InfiniteShopList<T> {
  const searchInUse = useDebouncedValue(search, debounceMs);
  const query = useInfiniteQuery({
    queryKey: [...queryKey, searchInUse],
    queryFn: ({ pageParam, signal }) => apiFetch<CursorPage<T>>(buildUrl(pageParam, searchInUse), { signal }),
    initialPageParam: null as string | null,
    getNextPageParam: (last) => (last.hasMore && last.nextCursor ? last.nextCursor : undefined),
    placeholderData: keepPreviousData,
    enabled,
  });
  const pages = query.data?.pages ?? [];
  return {
    items: flattenCursorPages(pages),
    total: pages[0]?.total,
    isLoading: query.isLoading,
    isSearchPending: query.isFetching && search !== searchInUse,
    hasNextPage: query.hasNextPage,
    isFetchingNextPage: query.isFetchingNextPage,
    fetchNextPage: query.fetchNextPage,
    refetch: query.refetch,
    error: query.error,
  };
}
