'use client';

import { useCallback, useEffect, useRef, useState } from 'react';
import { useShopPath } from '../shell/useShopPath';
import { notificationHref } from './appNotification';
import { askWebNotificationPermission, showDesktopNotification } from './desktopNotification';
import { takeNotificationsToAnnounce } from './notificationAnnouncer';
import { useNotificationList } from './notificationQueries';
import { NotificationToasts, type NotificationToast } from './NotificationToasts';
import { useGuardedNavigate } from './unsavedChanges';

/** At most this many notification toasts are on screen at once. */
export const MAX_NOTIFICATION_TOASTS = 4;
export const NOTIFICATION_TOAST_MS = 7_000;
export const NOTIFICATIONS_PAGE_PATH = '/notifications';

// Asked once per page, the first time an organisation is active.
let permissionAsked = false;

/** Reads the list on its timer and announces new unread notifications as toasts and on the desktop. */
export function NotificationCenter() {
  const { orgId, list, updatedAt } = useNotificationList();
  const { branchKey } = useShopPath();
  const navigate = useGuardedNavigate();
  const [toasts, setToasts] = useState<NotificationToast[]>([]);
  const timers = useRef(new Map<string, ReturnType<typeof setTimeout>>());
  const latest = useRef({ branchKey, navigate });
  useEffect(() => {
    latest.current = { branchKey, navigate };
  });

  const dismiss = useCallback((id: string) => {
    const timer = timers.current.get(id);
    if (timer !== undefined) clearTimeout(timer);
    timers.current.delete(id);
    setToasts((current) => current.filter((t) => t.notification.id !== id));
  }, []);

  useEffect(() => {
    if (!orgId || permissionAsked) return;
    permissionAsked = true;
    void askWebNotificationPermission();
  }, [orgId]);

  useEffect(() => {
    if (!orgId || !list) return;
    const fresh = takeNotificationsToAnnounce(orgId, list);
    if (fresh.length === 0) return;
    const made = fresh.map<NotificationToast>((notification) => {
      const href = notificationHref(notification.metadata, latest.current.branchKey);
      return { notification, href: href ?? NOTIFICATIONS_PAGE_PATH, linkLabel: href ? 'Open' : 'View all' };
    });
    for (const toast of made) {
      const id = toast.notification.id;
      timers.current.set(id, setTimeout(() => dismiss(id), NOTIFICATION_TOAST_MS));
      void showDesktopNotification(
        { id, title: toast.notification.title, body: toast.notification.body },
        () => latest.current.navigate(toast.href),
      );
    }
    setToasts((current) => {
      const next = [...current, ...made];
      for (const dropped of next.slice(0, Math.max(0, next.length - MAX_NOTIFICATION_TOASTS))) {
        const timer = timers.current.get(dropped.notification.id);
        if (timer !== undefined) clearTimeout(timer);
        timers.current.delete(dropped.notification.id);
      }
      return next.slice(-MAX_NOTIFICATION_TOASTS);
    });
    // A new answer (not a new render) is what may announce something.
  }, [orgId, list, updatedAt, dismiss]);

  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const timer of pending.values()) clearTimeout(timer);
      pending.clear();
    };
  }, []);

  return (
    <NotificationToasts
      toasts={toasts}
      onDismiss={dismiss}
      onOpen={(toast) => {
        dismiss(toast.notification.id);
        navigate(toast.href);
      }}
    />
  );
}

/** For tests: the next organisation asks for permission again. */
export function resetNotificationPermissionAsked(): void {
  permissionAsked = false;
}
