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
  'border-b border-amber-300 bg-amber-50 px-4 py-2 text-sm text-amber-950 print:hidden dark:border-amber-700 dark:bg-amber-950 dark:text-amber-50';

/**
 * Inside the shell: invites a verified user to prepare this PC for offline billing when it is not
 * `prepared`, else announces the end of the offline device session in its last week.
 */
export function OfflineAccessLine({ prepared }: { prepared: boolean }) {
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

/** The frame's offline-access line, asking the layout's storage area whether this PC is prepared. */
export function OfflineAccessBanner() {
  return <OfflineAccessLine prepared={useLayoutExtensions().usePcPreparedForOffline()} />;
}
