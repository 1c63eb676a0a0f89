import { useQuery } from '@tanstack/react-query';
import { useCallback } from 'react';
import { getActiveOrganizationId } from './activeOrganization';
import { legacyKey } from './legacyKey';

export interface UseFetchOptions {
  /** False keeps the loader from running (it never runs without an active organisation). */
  readonly enabled?: boolean;
  /** Treat cached data as stale at once, so it is loaded again on every use. */
  readonly force?: boolean;
}

export interface UseFetchResult<T> {
  /** Null until loaded. */
  readonly data: T | null;
  readonly loading: boolean;
  /** The failure's message (already the sentence to show for a refused call), or null. */
  readonly error: string | null;
  /** Loads again; by default a load already running is cancelled first. */
  readonly refetch: (cancelRunning?: boolean) => Promise<void>;
}

function messageOf(error: unknown): string | null {
  if (error == null) return null;
  if (error instanceof Error) return error.message;
  return String(error);
}

/** The older pages' loader hook: one cached answer per string key of the active organisation. */
export function useFetch<T>(key: string, loader: (signal: AbortSignal) => Promise<T>, options: UseFetchOptions = {}): UseFetchResult<T> {
  const orgId = getActiveOrganizationId();
  const query = useQuery({
    queryKey: legacyKey(orgId ?? '', key),
    queryFn: ({ signal }) => loader(signal),
    enabled: orgId !== null && options.enabled !== false,
    ...(options.force ? { staleTime: 0 } : {}),
  });
  const { refetch: refetchQuery } = query;
  const refetch = useCallback(
    async (cancelRunning = true) => {
      await refetchQuery({ cancelRefetch: cancelRunning });
    },
    [refetchQuery],
  );
  return { data: query.data ?? null, loading: query.isLoading, error: messageOf(query.error), refetch };
}
