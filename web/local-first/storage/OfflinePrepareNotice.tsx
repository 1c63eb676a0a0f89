'use client';

import { OfflineAccessLine } from '@/foundation/layout/OfflineAccessBanner';
import { useAuthStore } from '@/foundation/session/authStore';
import { useOfflinePrepared } from './usePcPreparedForOffline';

/**
 * Above each page inside the shell: invites a verified user to prepare this PC for offline
 * billing, else announces the end of the offline device session in its last week. Follows the
 * storage area's own prepared flag for the active organisation.
 */
export function OfflinePrepareNotice() {
  const orgId = useAuthStore((s) => s.activeOrganizationId);
  return <OfflineAccessLine prepared={useOfflinePrepared(orgId)} />;
}
