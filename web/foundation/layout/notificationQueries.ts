'use client';

import { useQuery, useQueryClient } from '@tanstack/react-query';
import { apiFetch } from '../api/apiFetch';
import { queryKeys } from '../api/queryKeys';
import { useAuthStore } from '../session/authStore';
import { readNotificationList, readUnreadCount, type AppNotification } from './appNotification';

export const NOTIFICATIONS_PATH = '/api/v1/notifications';
export const UNREAD_COUNT_PATH = '/api/v1/notifications/unread-count';

export const UNREAD_COUNT_POLL_MS = 60_000;
export const NOTIFICATION_LIST_POLL_MS = 45_000;
/** Both reads count as fresh this long. */
export const NOTIFICATIONS_FRESH_MS = 30_000;

/** The bell's unread count, read every 60 s while an organisation is active. */
export function useUnreadNotificationCount(): number {
  const orgId = useAuthStore((s) => s.activeOrganizationId);
  const query = useQuery({
    queryKey: queryKeys.notificationsUnread(orgId ?? ''),
    queryFn: async () => ({ count: readUnreadCount(await apiFetch(UNREAD_COUNT_PATH)) }),
    enabled: !!orgId,
    refetchInterval: UNREAD_COUNT_POLL_MS,
    staleTime: NOTIFICATIONS_FRESH_MS,
    refetchOnWindowFocus: false,
  });
  return orgId ? readUnreadCount(query.data) : 0;
}

/** The organisation's notification list, read every 45 s; the unread count follows each answer. */
export function useNotificationList(): {
  orgId: string | null;
  list: AppNotification[] | undefined;
  updatedAt: number;
  /** The last read's failure, while no list has arrived. */
  error: unknown;
} {
  const orgId = useAuthStore((s) => s.activeOrganizationId);
  const client = useQueryClient();
  const query = useQuery({
    queryKey: queryKeys.notifications(orgId ?? ''),
    queryFn: async () => {
      const list = readNotificationList(await apiFetch(NOTIFICATIONS_PATH));
      if (orgId) {
        client.setQueryData(queryKeys.notificationsUnread(orgId), { count: list.filter((n) => n.readAt === null).length });
      }
      return list;
    },
    enabled: !!orgId,
    refetchInterval: NOTIFICATION_LIST_POLL_MS,
    staleTime: NOTIFICATIONS_FRESH_MS,
    refetchOnWindowFocus: false,
  });
  return { orgId, list: orgId ? query.data : undefined, updatedAt: query.dataUpdatedAt, error: query.data ? null : query.error };
}
