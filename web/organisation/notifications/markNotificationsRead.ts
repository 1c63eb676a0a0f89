/**
 * Marking notifications read: one PATCH per notification, all at once, then the cached list and
 * the unread count are dropped once so both are read again. A failed mark leaves its
 * notification unread.
 */
import type { QueryClient } from '@tanstack/react-query';
import { apiFetch, NOTIFICATIONS_PATH, queryKeys } from '@/foundation';

export async function markNotificationsRead(client: QueryClient, orgId: string, ids: readonly string[]): Promise<void> {
  if (ids.length === 0) return;
  await Promise.allSettled(ids.map((id) => apiFetch(NOTIFICATIONS_PATH, { method: 'PATCH', body: JSON.stringify({ id }) })));
  await Promise.all([
    client.invalidateQueries({ queryKey: queryKeys.notifications(orgId) }),
    client.invalidateQueries({ queryKey: queryKeys.notificationsUnread(orgId) }),
  ]);
}
