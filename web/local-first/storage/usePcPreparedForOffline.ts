'use client';

import { useCallback, useSyncExternalStore } from 'react';
import { useAuthStore } from '@/foundation/session/authStore';
import { isDesktopOfflinePrepared, subscribeOfflinePrepared } from './offlinePrepared';

/** Whether this PC is prepared for offline billing of the given organisation; follows the flag. */
export function useOfflinePrepared(orgId: string | null | undefined): boolean {
  const read = useCallback(() => isDesktopOfflinePrepared(orgId), [orgId]);
  return useSyncExternalStore(subscribeOfflinePrepared, read, () => false);
}

/** The layout's question: is this PC prepared for the active organisation? */
export function usePcPreparedForOffline(): boolean {
  return useOfflinePrepared(useAuthStore((s) => s.activeOrganizationId));
}
