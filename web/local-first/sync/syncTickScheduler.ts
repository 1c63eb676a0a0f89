import type { StoreApi } from 'zustand';
import type { RunSyncOptions } from './runSync';
import { startSessionRefresh, type SyncSession, type SyncSessionSnapshot } from './syncSession';
import type { SyncStore } from './useSyncStore';

/** A start waits this long after the session settles, and the first syncing tick as long again. */
export const SYNC_START_DELAY_MS = 8_000;
/** Ticks inside the desktop shell. */
export const SYNC_TICK_INTERVAL_MS = 60_000;
/** Nothing waiting: look for the server's changes at most this often (inside the shell). */
export const PULL_ONLY_MIN_INTERVAL_MS = 480_000;

export interface SchedulerTimers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
  setInterval(run: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

export interface SyncSchedulerDeps {
  store: StoreApi<SyncStore>;
  session: () => SyncSession;
  runSync(orgId: string, options?: RunSyncOptions): Promise<void>;
  refreshOutboxUi(orgId: string): Promise<void>;
  pendingCount(orgId: string): Promise<number>;
  isHub(): boolean;
  insideShell(): boolean;
  isOnline(): boolean;
  now(): number;
  timers: SchedulerTimers;
  /** Where the online, offline and visibility events come from; null in pages without them. */
  window: Pick<Window, 'addEventListener' | 'removeEventListener'> | null;
  document: Pick<Document, 'addEventListener' | 'removeEventListener' | 'visibilityState'> | null;
}

export const browserTimers: SchedulerTimers = {
  setTimeout: (run, ms) => globalThis.setTimeout(run, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
  setInterval: (run, ms) => globalThis.setInterval(run, ms),
  clearInterval: (handle) => globalThis.clearInterval(handle as ReturnType<typeof setInterval>),
};

/**
 * When the page synchronises. Once the session has settled on an organisation (and 8 s have
 * passed) it listens for the network coming back and the window being shown (each forces a
 * push), ticks every 60 s inside the shell, and after 8 s more lifts its start-up hold. A tick
 * refreshes the outbox figures and syncs when rows wait; with nothing waiting the shell looks
 * for the server's changes at most every 480,000 ms. One set of listeners per page, whatever
 * the organisation.
 */
export class SyncTickScheduler {
  private orgId: string | null = null;
  private started = false;
  /** A tick found the session unconfirmed and held back what waits. */
  private heldForSession = false;
  private holdUntil = 0;
  private lastPullOnlyAt = Number.NEGATIVE_INFINITY;
  private pendingStart: unknown = null;
  private holdTimer: unknown = null;
  private interval: unknown = null;
  private readonly detach: (() => void)[] = [];

  constructor(private readonly deps: SyncSchedulerDeps) {}

  /** The scheduler's organisation (the one its ticks sync). */
  get organisation(): string | null {
    return this.orgId;
  }

  mount(): void {
    this.deps.store.getState().setConnection(this.deps.isOnline() ? 'online' : 'offline');
  }

  /**
   * The session changed (organisation, verified or initialised flag, status). A pending start
   * is cancelled; a settled session on a hub schedules a new one.
   */
  sessionChanged(snapshot: SyncSessionSnapshot): void {
    this.cancelPendingStart();
    const orgId = snapshot.activeOrganizationId;
    const session = this.deps.session();
    if (!orgId || !this.deps.isHub() || !snapshot.initialized || snapshot.status === 'loading') return;
    // A session opened from the device while the cloud was away still starts the ticks: each asks
    // for the confirmation and holds the push until it comes, so bills leave once the cloud is back
    // without anyone having to move to another page.
    if (!session.requiresVerifiedSession()) this.deps.store.getState().setSessionBlocked(false);
    this.pendingStart = this.deps.timers.setTimeout(() => {
      this.pendingStart = null;
      this.start(orgId);
    }, SYNC_START_DELAY_MS);
  }

  unmount(): void {
    this.cancelPendingStart();
    if (this.holdTimer !== null) this.deps.timers.clearTimeout(this.holdTimer);
    if (this.interval !== null) this.deps.timers.clearInterval(this.interval);
    this.holdTimer = null;
    this.interval = null;
    for (const off of this.detach.splice(0)) off();
    this.started = false;
  }

  /** One look at the outbox, and a run when it may sync and something calls for one. */
  async tick(maySync: boolean, forcePush = false): Promise<void> {
    const orgId = this.orgId;
    if (!orgId || !this.deps.isHub()) return;
    let waiting = 0;
    try {
      await this.deps.refreshOutboxUi(orgId);
      waiting = await this.deps.pendingCount(orgId);
    } catch {
      // The figures stay as they were; the next tick reads them again.
    }
    if (!maySync || this.deps.now() < this.holdUntil || !this.deps.isOnline()) return;
    const session = this.deps.session();
    const store = this.deps.store.getState();
    if (session.requiresVerifiedSession()) {
      startSessionRefresh(session);
      store.setSessionBlocked(true);
      this.heldForSession = true;
      return;
    }
    store.setSessionBlocked(false);
    this.heldForSession = false;
    if (waiting > 0) {
      await this.deps.runSync(orgId, { force: forcePush });
    } else if (this.deps.insideShell() && this.deps.now() - this.lastPullOnlyAt >= PULL_ONLY_MIN_INTERVAL_MS) {
      this.lastPullOnlyAt = this.deps.now();
      await this.deps.runSync(orgId, { pullOnly: true });
    }
  }

  private start(orgId: string): void {
    this.orgId = orgId;
    if (!this.started) {
      this.started = true;
      this.holdUntil = this.deps.now() + SYNC_START_DELAY_MS;
      this.listen();
      if (this.deps.insideShell()) {
        this.interval = this.deps.timers.setInterval(() => void this.tick(true), SYNC_TICK_INTERVAL_MS);
      }
      this.holdTimer = this.deps.timers.setTimeout(() => {
        this.holdTimer = null;
        this.holdUntil = 0;
        void this.tick(true);
      }, SYNC_START_DELAY_MS);
    }
    this.deps.store.getState().setConnection(this.deps.isOnline() ? 'online' : 'offline');
    // Bills held back only for the session's confirmation go as soon as it is confirmed, not a
    // whole tick later: after an offline spell that would keep them on the PC for minutes.
    void this.tick(this.heldForSession, this.heldForSession);
  }

  private listen(): void {
    const { window: win, document: doc } = this.deps;
    const onOnline = () => {
      this.deps.store.getState().setConnection('online');
      void this.tick(true, true);
    };
    const onOffline = () => this.deps.store.getState().setConnection('offline');
    const onVisibility = () => {
      if (doc?.visibilityState === 'visible') void this.tick(true, true);
    };
    if (win) {
      win.addEventListener('online', onOnline);
      win.addEventListener('offline', onOffline);
      this.detach.push(() => win.removeEventListener('online', onOnline));
      this.detach.push(() => win.removeEventListener('offline', onOffline));
    }
    if (doc) {
      doc.addEventListener('visibilitychange', onVisibility);
      this.detach.push(() => doc.removeEventListener('visibilitychange', onVisibility));
    }
  }

  private cancelPendingStart(): void {
    if (this.pendingStart !== null) this.deps.timers.clearTimeout(this.pendingStart);
    this.pendingStart = null;
  }
}
