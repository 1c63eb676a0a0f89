/**
 * What the synchronisation engine needs of the signed-in session: the page's session store
 * (`authSyncSession`) unless a test puts another in with `setSyncSession`.
 */
import { getActiveOrganizationId } from '@/foundation/api';
import { authSyncSession } from './authSyncSession';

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

/** A session that never holds synchronisation back, on the page's active organisation (tests). */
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

let current: SyncSession = authSyncSession;

export function getSyncSession(): SyncSession {
  return current;
}

/** Puts another session in; null restores the page's session store. */
export function setSyncSession(session: SyncSession | null): void {
  current = session ?? authSyncSession;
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
