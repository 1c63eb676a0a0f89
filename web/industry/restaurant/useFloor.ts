'use client';

import { useCallback, useEffect, useRef, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { apiFetch, getActiveBranchId, getQueryClient } from '@/foundation/api';
import { useOrgId } from '../projects/useProjects';
import { QueuePoller } from './queuePoller';
import { readTables, type RestaurantTable, type TableStatus } from './restaurantRecords';

const TABLES_KEY = 'restaurant-tables';

/** The floor's tables, cached per organisation and active branch. */
export function useTables() {
  const orgId = useOrgId();
  return useQuery({
    queryKey: [TABLES_KEY, orgId, getActiveBranchId() ?? ''],
    queryFn: async ({ signal }) => readTables(await apiFetch<unknown>('/api/v1/restaurant/tables', { signal })),
    enabled: orgId !== '',
  });
}

export async function setTableStatus(table: RestaurantTable, status: TableStatus): Promise<void> {
  await apiFetch(`/api/v1/restaurant/tables/${encodeURIComponent(table.id)}`, { method: 'PATCH', body: JSON.stringify({ status }) });
  await getQueryClient().invalidateQueries({ queryKey: [TABLES_KEY] });
}

export interface PolledList<T> {
  data: T | undefined;
  error: unknown;
  updatedAt: Date | null;
  refresh: () => void;
}

/** A list fetched now and every `intervalMs` while the page is shown; `fetchList` must be stable. */
export function usePolledList<T>(fetchList: (signal: AbortSignal) => Promise<T>, intervalMs: number, enabled = true): PolledList<T> {
  const [state, setState] = useState<{ data: T | undefined; error: unknown; updatedAt: Date | null }>({ data: undefined, error: null, updatedAt: null });
  const pollerRef = useRef<QueuePoller<T> | null>(null);
  useEffect(() => {
    if (!enabled) return undefined;
    const poller = new QueuePoller<T>(fetchList, {
      onData: (data, at) => setState({ data, error: null, updatedAt: at }),
      onError: (error) => setState((s) => ({ ...s, error })),
    }, intervalMs);
    pollerRef.current = poller;
    poller.start();
    return () => {
      poller.stop();
      pollerRef.current = null;
    };
  }, [enabled, fetchList, intervalMs]);
  const refresh = useCallback(() => void pollerRef.current?.refresh(), []);
  return { ...state, refresh };
}
