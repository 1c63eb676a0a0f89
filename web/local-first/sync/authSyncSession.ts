import { refreshSessionIfNeededForSync, requiresVerifiedSession } from '@/foundation/session/sessionReadiness';
import { useAuthStore } from '@/foundation/session/authStore';
import type { SyncSession } from './syncSession';

/** The signed-in session as the synchronisation engine reads it: the page's session store. */
export const authSyncSession: SyncSession = {
  getSnapshot: () => {
    const state = useAuthStore.getState();
    return {
      activeOrganizationId: state.activeOrganizationId,
      activeOrganizationName: state.activeOrganizationName,
      sessionVerified: state.sessionVerified,
      initialized: state.initialized,
      status: state.status,
    };
  },
  subscribe: (listener) => useAuthStore.subscribe(() => listener()),
  requiresVerifiedSession: () => requiresVerifiedSession(),
  refreshSessionIfNeededForSync: () => refreshSessionIfNeededForSync(),
};
