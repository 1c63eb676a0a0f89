/**
 * What the synchronisation engine needs of the signed-in session. The session store plugs
 * itself in with `setSyncSession` (a zustand store's `getState` and `subscribe` fit as they
 * are); until it does, the page's active organisation is used and the session counts as
 * verified, since nothing can be signed in without that store anyway.
 */
import { getActiveOrganizationId } from '@/foundation/api';

export interface SyncSessionSnapshot {
  activeOrganizationId: string | null;
  activeOrganizationName?: string | null;
  /** The cloud confirmed the session during this page's life. */
  sessionVerified: boolean;
  /** A first bootstrap finished. */
  initialized: boolean;
  status: string;
}

export interface SyncSession {
  getSnapshot(): SyncSessionSnapshot;
  subscribe(listener: () => void): () => void;
  /** The session must be confirmed online before anything may synchronise. */
  requiresVerifiedSession(): boolean;
  /** Starts the confirmation (a bootstrap) when one is due; never awaited by the engine. */
  refreshSessionIfNeededForSync(): unknown;
}

export const noSyncSession: SyncSession = {
  getSnapshot: () => ({
    activeOrganizationId: getActiveOrganizationId(),
    activeOrganizationName: null,
    sessionVerified: true,
    initialized: true,
    status: 'authenticated',
  }),
  subscribe: () => () => undefined,
  requiresVerifiedSession: () => false,
  refreshSessionIfNeededForSync: () => undefined,
};

let current: SyncSession = noSyncSession;

export function getSyncSession(): SyncSession {
  return current;
}

/** Plugs the session store in; null unplugs it. */
export function setSyncSession(session: SyncSession | null): void {
  current = session ?? noSyncSession;
}

/** Starts the session's confirmation without waiting; its failure is the session's own business. */
export function startSessionRefresh(session: SyncSession): void {
  try {
    void Promise.resolve(session.refreshSessionIfNeededForSync()).catch(() => undefined);
  } catch {
    // A refresh that throws at once changes nothing here: the next run asks again.
  }
}

export const VERIFY_SESSION_TEXT =
  'Could not verify your session — check internet, then open Storage and tap Verify session.';
