/**
 * Which notifications to announce from each answer of the list. The first answer after an
 * organisation becomes active in this browser session only records what is there, so a backlog
 * is not dumped on the user at sign-in; every later answer announces each unread notification
 * not announced before. The record lives in session storage: inside the shell every page is a
 * new document, and a notification that arrived while the user moved between pages must still
 * be announced once, and only once.
 */
import type { AppNotification } from './appNotification';
import {
  hasDeliveredNotificationRecord,
  readDeliveredNotificationIds,
  rememberDeliveredNotificationIds,
} from './deliveredNotifications';

function byAge(a: AppNotification, b: AppNotification): number {
  const at = Date.parse(a.createdAt);
  const bt = Date.parse(b.createdAt);
  if (Number.isNaN(at) || Number.isNaN(bt)) return 0;
  return at - bt;
}

/** The notifications of this answer to announce now, oldest first; they count as announced from here on. */
export function takeNotificationsToAnnounce(orgId: string, list: readonly AppNotification[]): AppNotification[] {
  if (!hasDeliveredNotificationRecord(orgId)) {
    rememberDeliveredNotificationIds(orgId, list.map((n) => n.id));
    return [];
  }
  const delivered = new Set(readDeliveredNotificationIds(orgId));
  const fresh = list.filter((n) => n.readAt === null && !delivered.has(n.id)).sort(byAge);
  if (fresh.length > 0) rememberDeliveredNotificationIds(orgId, fresh.map((n) => n.id));
  return fresh;
}
