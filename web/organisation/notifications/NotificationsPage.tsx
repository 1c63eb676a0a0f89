'use client';

import { useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import {
  ApiClientError,
  BundledShellLink,
  cn,
  notificationHref,
  PageContainer,
  PageHeader,
  PageLoader,
  presentationForNotificationType,
  resolveUserError,
  Button,
  useNotificationList,
  useShopPath,
  type AppNotification,
} from '@/foundation';
import { markNotificationsRead } from './markNotificationsRead';

export const NOTIFICATION_TEXTS = {
  title: 'Notifications',
  description: 'Stock alerts, expiry reminders, and shop updates',
  markAll: 'Mark all read',
  loading: 'Loading notifications...',
  failed: 'Failed to load notifications',
  emptyTitle: 'No notifications yet',
  emptyBody: 'Low stock, expiring items, and missing barcodes will appear here.',
  unread: 'New',
} as const;

function failureText(error: unknown): string {
  if (error instanceof ApiClientError) return resolveUserError(error) || NOTIFICATION_TEXTS.failed;
  if (error instanceof Error && error.message) return error.message;
  return NOTIFICATION_TEXTS.failed;
}

function createdText(createdAt: string): string {
  const when = new Date(createdAt);
  return Number.isNaN(when.getTime()) ? '' : when.toLocaleString('en-IN');
}

function NotificationBody({ notification }: { notification: AppNotification }) {
  const look = presentationForNotificationType(notification.type);
  const Icon = look.icon;
  const unread = notification.readAt === null;
  return (
    <span className="flex gap-3">
      <Icon aria-hidden className={cn('mt-0.5 h-5 w-5 shrink-0', look.accent)} />
      <span className="min-w-0 flex-1">
        <span className="flex flex-wrap items-center gap-2">
          <span className={cn('text-xs font-medium uppercase tracking-wide', look.accent)}>{look.label}</span>
          <span className="font-semibold">{notification.title}</span>
          {unread ? (
            <span className="rounded-full bg-primary px-2 py-0.5 text-xs font-medium text-primary-foreground">{NOTIFICATION_TEXTS.unread}</span>
          ) : null}
        </span>
        {/* Text, never markup: the body comes from the cloud. */}
        {notification.body ? <span className="mt-1 block whitespace-pre-line text-sm text-muted-foreground">{notification.body}</span> : null}
        <span className="mt-1 block text-xs text-muted-foreground">{createdText(notification.createdAt)}</span>
      </span>
    </span>
  );
}

export function NotificationsPage() {
  const { orgId, list, error } = useNotificationList();
  const { branchKey } = useShopPath();
  const client = useQueryClient();
  const [marking, setMarking] = useState(false);

  function markRead(ids: readonly string[]): Promise<void> {
    if (!orgId || ids.length === 0) return Promise.resolve();
    return markNotificationsRead(client, orgId, ids);
  }

  async function markAll() {
    if (!list) return;
    setMarking(true);
    try {
      await markRead(list.filter((n) => n.readAt === null).map((n) => n.id));
    } finally {
      setMarking(false);
    }
  }

  const anyUnread = !!list?.some((n) => n.readAt === null);

  let content;
  if (!list && error) content = <p className="text-sm text-destructive" role="alert">{failureText(error)}</p>;
  else if (!list) content = <PageLoader label={NOTIFICATION_TEXTS.loading} />;
  else if (list.length === 0)
    content = (
      <div className="rounded-lg border border-dashed p-8 text-center">
        <p className="font-medium">{NOTIFICATION_TEXTS.emptyTitle}</p>
        <p className="mt-1 text-sm text-muted-foreground">{NOTIFICATION_TEXTS.emptyBody}</p>
      </div>
    );
  else
    content = (
      <ul className="flex flex-col gap-2" aria-label={NOTIFICATION_TEXTS.title}>
        {list.map((notification) => {
          const look = presentationForNotificationType(notification.type);
          const unread = notification.readAt === null;
          const href = notificationHref(notification.metadata, branchKey);
          const className = cn(
            'block w-full rounded-md border p-3 text-left transition-colors hover:bg-muted/60',
            unread ? cn(look.border, look.background) : 'border-border',
          );
          const onChoose = () => {
            if (unread) void markRead([notification.id]);
          };
          return (
            <li key={notification.id} data-testid="notification-row" data-unread={unread ? 'true' : 'false'}>
              {href ? (
                <BundledShellLink href={href} className={className} onClick={onChoose}>
                  <NotificationBody notification={notification} />
                </BundledShellLink>
              ) : (
                <button type="button" className={className} onClick={onChoose}>
                  <NotificationBody notification={notification} />
                </button>
              )}
            </li>
          );
        })}
      </ul>
    );

  return (
    <PageContainer>
      <PageHeader
        title={NOTIFICATION_TEXTS.title}
        description={NOTIFICATION_TEXTS.description}
        actions={
          anyUnread ? (
            <Button variant="outline" size="sm" disabled={marking} onClick={() => void markAll()}>
              {NOTIFICATION_TEXTS.markAll}
            </Button>
          ) : null
        }
      />
      {content}
    </PageContainer>
  );
}
