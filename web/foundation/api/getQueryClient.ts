import { QueryClient } from '@tanstack/react-query';

/** A query stays fresh this long, so moving between pages does not refetch at once. */
export const QUERY_STALE_MS = 120_000;
/** An unused query is dropped this long after its last user left. */
export const QUERY_GC_MS = 600_000;

function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: {
        staleTime: QUERY_STALE_MS,
        gcTime: QUERY_GC_MS,
        retry: 1,
        refetchOnWindowFocus: false,
        refetchOnReconnect: true,
      },
      // A write that failed may still have reached the cloud; the user decides whether to repeat it.
      mutations: { retry: false },
    },
  });
}

let pageClient: QueryClient | null = null;

/** The page's one query cache (a fresh one per render while pages are built, so none is shared). */
export function getQueryClient(): QueryClient {
  if (typeof window === 'undefined') return createQueryClient();
  pageClient ??= createQueryClient();
  return pageClient;
}
