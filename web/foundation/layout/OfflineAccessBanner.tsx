'use client';

import { useAuthStore } from '../session/authStore';
import { daysUntilOfflineSessionExpires } from '../session/offlineTicket';
import { isNativeShell } from '../shell/detection';
import { BundledShellLink } from '../shell/BundledShellLink';
import { useLayoutExtensions } from './layoutExtensions';

export const STORAGE_SETTINGS_PATH = '/settings/storage';
/** The device session's end is announced this many days ahead. */
export const OFFLINE_EXPIRY_NOTICE_DAYS = 7;

/** The text of the offline-access line, or null when there is nothing to say. */
export function offlineExpiryText(days: number | null): string | null {
  if (days === null || days < 1 || days > OFFLINE_EXPIRY_NOTICE_DAYS) return null;
  return `Offline access expires in ${days} day${days === 1 ? '' : 's'}. Sign in online to renew your 30-day device session.`;
}

const STRIP =
  'border-b border-amber-300 bg-amber-50 px-4 py-2 text-sm text-amber-950 dark:border-amber-700 dark:bg-amber-950 dark:text-amber-50';

/** Inside the shell: prepare the PC for offline billing, or the device session is about to end. */
export function OfflineAccessBanner() {
  const prepared = useLayoutExtensions().usePcPreparedForOffline();
  const orgId = useAuthStore((s) => s.activeOrganizationId);
  const verified = useAuthStore((s) => s.sessionVerified);
  if (!orgId || !isNativeShell()) return null;
  if (!prepared && verified) {
    return (
      <p role="status" className={STRIP}>
        Prepare this PC for offline billing in{' '}
        <BundledShellLink href={STORAGE_SETTINGS_PATH} className="font-medium underline underline-offset-2">
          Settings → Storage
        </BundledShellLink>
        .
      </p>
    );
  }
  const text = offlineExpiryText(daysUntilOfflineSessionExpires());
  return text ? (
    <p role="status" className={STRIP}>
      {text}
    </p>
  ) : null;
}
