/**
 * The cloud's notifications of the active organisation, read tolerantly, and the address each
 * one points to.
 */
import { resolveShopHref } from '../shell/shopRoutes';

export interface AppNotification {
  id: string;
  type: string;
  title: string;
  body: string;
  metadata: Record<string, unknown>;
  readAt: string | null;
  createdAt: string;
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

function readOne(value: unknown): AppNotification | null {
  if (typeof value !== 'object' || value === null) return null;
  const row = value as Record<string, unknown>;
  const id = typeof row.id === 'number' ? String(row.id) : text(row.id);
  if (id === '') return null;
  const metadata = row.metadata;
  return {
    id,
    type: text(row.type),
    title: text(row.title),
    body: text(row.body),
    metadata: typeof metadata === 'object' && metadata !== null && !Array.isArray(metadata) ? (metadata as Record<string, unknown>) : {},
    readAt: typeof row.readAt === 'string' && row.readAt !== '' ? row.readAt : null,
    createdAt: text(row.createdAt),
  };
}

/** The list in an answer (a plain list, or one under `items` or `notifications`); bad rows are dropped. */
export function readNotificationList(answer: unknown): AppNotification[] {
  const list = Array.isArray(answer)
    ? answer
    : Array.isArray((answer as { items?: unknown } | null)?.items)
      ? (answer as { items: unknown[] }).items
      : Array.isArray((answer as { notifications?: unknown } | null)?.notifications)
        ? (answer as { notifications: unknown[] }).notifications
        : [];
  return list.map(readOne).filter((n): n is AppNotification => n !== null);
}

export function readUnreadCount(answer: unknown): number {
  const count = (answer as { count?: unknown } | null)?.count;
  return typeof count === 'number' && Number.isFinite(count) && count > 0 ? Math.floor(count) : 0;
}

/** The bell's count: "9+" above nine. */
export function formatUnreadCount(count: number): string {
  return count > 9 ? '9+' : String(count);
}

/**
 * Where a notification points: its `href` when that is a path of this application, made
 * branch-scoped under "/shop" when a branch key is given; null otherwise. "//" and "/\\" both
 * lead to another site (browsers read a backslash as a slash), so neither counts as a path.
 */
export function notificationHref(metadata: Record<string, unknown> | null | undefined, branchKey?: string | null): string | null {
  const href = metadata?.href;
  if (typeof href !== 'string' || !href.startsWith('/') || href.startsWith('//') || href.startsWith('/\\')) return null;
  return branchKey ? resolveShopHref(href, branchKey) : href;
}
