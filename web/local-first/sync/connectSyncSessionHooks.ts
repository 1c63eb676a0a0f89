import { fetchBooksStatus } from '@/books/fetchBooksStatus';
import { setSessionHooks } from '@/foundation/session/sessionHooks';
import { refreshWebHubFromLocalMeta, resetSyncHubFlags, syncWebHubLocalFirstFromOrgSettings } from './syncHub';
import { useSyncStore } from './useSyncStore';

const shopSettingsOf = (orgSettings: unknown): unknown =>
  orgSettings !== null && typeof orgSettings === 'object' ? (orgSettings as { shop?: unknown }).shop : undefined;

/**
 * The session's steps that belong to synchronisation: a verified session lifts the sync
 * block, the organisation's settings and this browser's local record decide whether it is a
 * sync hub, sign-out forgets that, and the warm-up reads the books status.
 */
export function connectSyncSessionHooks(): void {
  setSessionHooks({
    clearSyncSessionBlock: () => {
      const state = useSyncStore.getState();
      state.setSessionBlocked(false);
      state.setError(null);
    },
    applyLocalFirstChoice: async (orgId, orgSettings) => {
      syncWebHubLocalFirstFromOrgSettings(shopSettingsOf(orgSettings));
      await refreshWebHubFromLocalMeta(orgId);
    },
    resetLocalFirstChoice: () => resetSyncHubFlags(),
    readBooksStatus: (orgId) => fetchBooksStatus(orgId),
  });
}
