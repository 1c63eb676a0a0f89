'use client';

import { useQuery } from '@tanstack/react-query';
import { apiFetch } from '../api/apiFetch';
import { queryKeys } from '../api/queryKeys';
import { isModuleEnabled } from '../org/moduleRules';
import { hasPermission } from '../org/permissions';
import { useAuthStore } from '../session/authStore';

export const BOOKS_STATUS_PATH = '/api/v1/books/status';
/** The sidebar's books badge may be this old. */
export const BOOKS_BADGE_FRESH_MS = 30_000;

function fixQueueCountOf(answer: unknown): number {
  const count = (answer as { fixQueueCount?: unknown } | null)?.fixQueueCount;
  const value = typeof count === 'string' ? Number(count) : count;
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? Math.floor(value) : 0;
}

/** The books' fix-queue count for the navigation badge; 0 while unknown or without the books. */
export function useDefaultBooksFixQueueCount(): number {
  const orgId = useAuthStore((s) => s.activeOrganizationId);
  const role = useAuthStore((s) => s.role);
  const modules = useAuthStore((s) => s.enabledModules);
  const enabled = !!orgId && isModuleEnabled(modules, 'accounts') && hasPermission(role, 'accounts.view');
  const query = useQuery({
    // Beside the books area's own status entry: this one holds only the count.
    queryKey: [...queryKeys.modules.books.status(orgId ?? ''), 'nav-badge'],
    queryFn: async () => fixQueueCountOf(await apiFetch(BOOKS_STATUS_PATH)),
    enabled,
    staleTime: BOOKS_BADGE_FRESH_MS,
    refetchOnWindowFocus: false,
  });
  return enabled ? (query.data ?? 0) : 0;
}
