'use client';

import { X } from 'lucide-react';
import { cn } from '../ui/cn';
import type { AppNotification } from './appNotification';
import { presentationForNotificationType } from './notificationPresentation';

export interface NotificationToast {
  notification: AppNotification;
  /** The page the toast opens: the notification's own, or the list of all. */
  href: string;
  linkLabel: 'Open' | 'View all';
}

export interface NotificationToastsProps {
  toasts: readonly NotificationToast[];
  onOpen(toast: NotificationToast): void;
  onDismiss(id: string): void;
}

/** New notifications as cards at the top right, each with its way in and a dismiss button. */
export function NotificationToasts({ toasts, onOpen, onDismiss }: NotificationToastsProps) {
  if (toasts.length === 0) return null;
  return (
    <ol className="pointer-events-none fixed right-0 top-16 z-[95] flex w-full flex-col gap-2 p-4 sm:max-w-sm" aria-label="New notifications">
      {toasts.map((toast) => {
        const { notification } = toast;
        const look = presentationForNotificationType(notification.type);
        const Icon = look.icon;
        return (
          <li
            key={notification.id}
            role="status"
            data-testid="notification-toast"
            className={cn('pointer-events-auto relative flex gap-3 rounded-md border p-3 pr-9 shadow-lg', look.border, look.background)}
          >
            <Icon aria-hidden className={cn('mt-0.5 h-4 w-4 shrink-0', look.accent)} />
            <div className="min-w-0 flex-1">
              <p className={cn('text-xs font-medium uppercase tracking-wide', look.accent)}>{look.label}</p>
              <p className="text-sm font-semibold">{notification.title}</p>
              {notification.body ? <p className="line-clamp-2 whitespace-pre-line text-sm text-muted-foreground">{notification.body}</p> : null}
              <button
                type="button"
                className="mt-1 text-sm font-medium text-primary underline underline-offset-2"
                onClick={() => onOpen(toast)}
              >
                {toast.linkLabel}
              </button>
            </div>
            <button
              type="button"
              className="absolute right-2 top-2 rounded-sm p-1 opacity-70 hover:opacity-100"
              onClick={() => onDismiss(notification.id)}
            >
              <X aria-hidden className="h-4 w-4" />
              <span className="sr-only">Dismiss</span>
            </button>
          </li>
        );
      })}
    </ol>
  );
}
