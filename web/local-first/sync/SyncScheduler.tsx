'use client';

import { useEffect, useSyncExternalStore, type ReactNode } from 'react';
import { browserTimers, SyncTickScheduler } from './syncTickScheduler';
import { getSyncEngine } from './syncEngine';
import { isInsideDesktopShell, isLocalSyncHub } from './syncHub';
import { getSyncSession } from './syncSession';

let pageScheduler: SyncTickScheduler | null = null;

/** The page's one scheduler, made on first use over the page's engine. */
export function getPageSyncScheduler(): SyncTickScheduler {
  if (!pageScheduler) {
    const engine = getSyncEngine();
    const { deps } = engine;
    pageScheduler = new SyncTickScheduler({
      store: deps.store,
      session: getSyncSession,
      runSync: (orgId, options) => engine.runSync(orgId, options),
      refreshOutboxUi: (orgId) => engine.refreshOutboxUi(orgId),
      pendingCount: (orgId) => deps.db().pendingCount(orgId),
      isHub: isLocalSyncHub,
      insideShell: isInsideDesktopShell,
      isOnline: deps.isOnline,
      now: deps.now,
      timers: browserTimers,
      window: typeof window === 'undefined' ? null : window,
      document: typeof document === 'undefined' ? null : document,
    });
  }
  return pageScheduler;
}

const subscribe = (listener: () => void) => getSyncSession().subscribe(listener);
const useSessionField = <T extends string | boolean | null>(read: () => T): T => useSyncExternalStore(subscribe, read, read);

/**
 * Wraps the application layout's page content and keeps the shop synchronised while it is
 * shown: it restarts its schedule whenever the session's organisation, verified or initialised
 * flag or status changes.
 */
export function SyncScheduler({ children }: { children?: ReactNode }) {
  // Each field on its own: a session source may build a new snapshot object on every read.
  const activeOrganizationId = useSessionField(() => getSyncSession().getSnapshot().activeOrganizationId);
  const sessionVerified = useSessionField(() => getSyncSession().getSnapshot().sessionVerified);
  const initialized = useSessionField(() => getSyncSession().getSnapshot().initialized);
  const status = useSessionField(() => getSyncSession().getSnapshot().status);

  useEffect(() => {
    const scheduler = getPageSyncScheduler();
    scheduler.mount();
    return () => scheduler.unmount();
  }, []);

  useEffect(() => {
    const scheduler = getPageSyncScheduler();
    scheduler.sessionChanged({ activeOrganizationId, sessionVerified, initialized, status });
  }, [activeOrganizationId, sessionVerified, initialized, status]);

  return <>{children}</>;
}
