'use client';

import { offlineExpiryText } from '@/foundation/layout/OfflineAccessBanner';
import { useAuthStore } from '@/foundation/session/authStore';
import { daysUntilOfflineSessionExpires } from '@/foundation/session/offlineTicket';
import { BundledShellLink } from '@/foundation/shell/BundledShellLink';
import { isNativeShell } from '@/foundation/shell/detection';
import { STORAGE_SETTINGS_PATH } from './storageTexts';
import { useOfflinePrepared } from './usePcPreparedForOffline';

const STRIP =
  'border-b border-amber-300 bg-amber-50 px-4 py-2 text-sm text-amber-950 dark:border-amber-700 dark:bg-amber-950 dark:text-amber-50';

/**
 * Above each page inside the shell: invites a verified user to prepare this PC for offline
 * billing, else announces the end of the offline device session in its last week.
 */
export function OfflinePrepareNotice() {
  const orgId = useAuthStore((s) => s.activeOrganizationId);
  const verified = useAuthStore((s) => s.sessionVerified);
  const prepared = useOfflinePrepared(orgId);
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
