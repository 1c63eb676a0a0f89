import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { noSyncSession, type SyncSession, type SyncSessionSnapshot } from './syncSession';
import {
  browserTimers,
  PULL_ONLY_MIN_INTERVAL_MS,
  SYNC_START_DELAY_MS,
  SYNC_TICK_INTERVAL_MS,
  SyncTickScheduler,
} from './syncTickScheduler';
import { createSyncStore } from './useSyncStore';

const settled: SyncSessionSnapshot = { activeOrganizationId: 'org-1', sessionVerified: true, initialized: true, status: 'authenticated' };

interface Setup {
  insideShell?: boolean;
  waiting?: number;
  needsVerification?: boolean;
}

function setup({ insideShell = true, waiting = 0, needsVerification = false }: Setup = {}) {
  const verification = { needed: needsVerification };
  const events = new EventTarget();
  const doc = Object.assign(new EventTarget(), { visibilityState: 'visible' as DocumentVisibilityState });
  const network = { online: true };
  const counts = { waiting };
  const refresh = vi.fn(async () => true);
  const session: SyncSession = {
    ...noSyncSession,
    requiresVerifiedSession: () => verification.needed,
    refreshSessionIfNeededForSync: refresh,
  };
  const runSync = vi.fn(async () => undefined);
  const refreshOutboxUi = vi.fn(async () => undefined);
  const store = createSyncStore();
  const scheduler = new SyncTickScheduler({
    store,
    session: () => session,
    runSync,
    refreshOutboxUi,
    pendingCount: async () => counts.waiting,
    isHub: () => true,
    insideShell: () => insideShell,
    isOnline: () => network.online,
    now: () => Date.now(),
    timers: browserTimers,
    window: events as unknown as Window,
    document: doc as unknown as Document,
  });
  return { scheduler, runSync, refreshOutboxUi, store, events, doc, network, counts, refresh, verification };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2025-06-01T10:00:00Z'));
});

afterEach(() => vi.useRealTimers());

describe('SyncTickScheduler', () => {
  it('starts 8 s after the session settles, holds syncing 8 s more, then ticks every 60 s in the shell', async () => {
    const s = setup({ waiting: 2 });
    s.scheduler.mount();
    s.scheduler.sessionChanged(settled);
    await vi.advanceTimersByTimeAsync(SYNC_START_DELAY_MS - 1);
    expect(s.refreshOutboxUi).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(s.scheduler.organisation).toBe('org-1');
    expect(s.refreshOutboxUi).toHaveBeenCalledTimes(1);
    expect(s.runSync).not.toHaveBeenCalled();

    // Coming online during the hold refreshes the figures but does not sync yet.
    s.events.dispatchEvent(new Event('online'));
    await vi.advanceTimersByTimeAsync(0);
    expect(s.runSync).not.toHaveBeenCalled();

    await vi.advanceTimersByTimeAsync(SYNC_START_DELAY_MS);
    expect(s.runSync).toHaveBeenCalledTimes(1);
    expect(s.runSync).toHaveBeenLastCalledWith('org-1', { force: false });

    await vi.advanceTimersByTimeAsync(SYNC_TICK_INTERVAL_MS - SYNC_START_DELAY_MS);
    expect(s.runSync).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(SYNC_TICK_INTERVAL_MS);
    expect(s.runSync).toHaveBeenCalledTimes(3);
    s.scheduler.unmount();
  });

  it('forces a push when the network comes back or the window is shown', async () => {
    const s = setup({ waiting: 1, insideShell: false });
    s.scheduler.sessionChanged(settled);
    await vi.advanceTimersByTimeAsync(2 * SYNC_START_DELAY_MS);
    s.runSync.mockClear();

    s.events.dispatchEvent(new Event('offline'));
    expect(s.store.getState().connection).toBe('offline');
    s.events.dispatchEvent(new Event('online'));
    await vi.advanceTimersByTimeAsync(0);
    expect(s.store.getState().connection).toBe('online');
    s.doc.visibilityState = 'hidden';
    s.doc.dispatchEvent(new Event('visibilitychange'));
    s.doc.visibilityState = 'visible';
    s.doc.dispatchEvent(new Event('visibilitychange'));
    await vi.advanceTimersByTimeAsync(0);
    expect(s.runSync.mock.calls).toEqual([
      ['org-1', { force: true }],
      ['org-1', { force: true }],
    ]);
    // Outside the shell there is no interval.
    await vi.advanceTimersByTimeAsync(10 * SYNC_TICK_INTERVAL_MS);
    expect(s.runSync).toHaveBeenCalledTimes(2);
    s.scheduler.unmount();
  });

  it('with nothing waiting the shell pulls at most every 480,000 ms', async () => {
    const s = setup({ waiting: 0 });
    s.scheduler.sessionChanged(settled);
    await vi.advanceTimersByTimeAsync(2 * SYNC_START_DELAY_MS);
    expect(s.runSync.mock.calls).toEqual([['org-1', { pullOnly: true }]]);
    await vi.advanceTimersByTimeAsync(PULL_ONLY_MIN_INTERVAL_MS - SYNC_TICK_INTERVAL_MS);
    expect(s.runSync).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(2 * SYNC_TICK_INTERVAL_MS);
    expect(s.runSync).toHaveBeenCalledTimes(2);
    s.scheduler.unmount();
  });

  it('a new organisation before the 8 s are up cancels that start', async () => {
    const s = setup({ waiting: 1 });
    s.scheduler.sessionChanged(settled);
    await vi.advanceTimersByTimeAsync(5_000);
    s.scheduler.sessionChanged({ ...settled, activeOrganizationId: 'org-2' });
    await vi.advanceTimersByTimeAsync(5_000);
    expect(s.scheduler.organisation).toBeNull();
    await vi.advanceTimersByTimeAsync(3_000);
    expect(s.scheduler.organisation).toBe('org-2');
    s.scheduler.unmount();
  });

  it.each([
    ['no organisation', { ...settled, activeOrganizationId: null }],
    ['a session still loading', { ...settled, status: 'loading' }],
    ['a session not yet initialised', { ...settled, initialized: false }],
  ])('does not start for %s', async (_name, snapshot) => {
    const s = setup({ waiting: 1 });
    s.scheduler.sessionChanged(snapshot);
    await vi.advanceTimersByTimeAsync(10 * SYNC_TICK_INTERVAL_MS);
    expect(s.refreshOutboxUi).not.toHaveBeenCalled();
    s.scheduler.unmount();
  });

  it('a tick that finds the session unverified blocks syncing and asks for a check', async () => {
    const s = setup({ waiting: 1 });
    s.scheduler.sessionChanged(settled);
    await vi.advanceTimersByTimeAsync(2 * SYNC_START_DELAY_MS);
    expect(s.runSync).toHaveBeenCalledTimes(1);

    s.verification.needed = true;
    await vi.advanceTimersByTimeAsync(SYNC_TICK_INTERVAL_MS);
    expect(s.runSync).toHaveBeenCalledTimes(1);
    expect(s.refresh).toHaveBeenCalledTimes(1);
    expect(s.store.getState().sessionBlocked).toBe(true);

    s.verification.needed = false;
    await vi.advanceTimersByTimeAsync(SYNC_TICK_INTERVAL_MS);
    expect(s.runSync).toHaveBeenCalledTimes(2);
    expect(s.store.getState().sessionBlocked).toBe(false);
    s.scheduler.unmount();
  });

  it('sends what waits once the held-back session is confirmed, without waiting for the next tick', async () => {
    const s = setup({ waiting: 0 });
    s.scheduler.sessionChanged(settled);
    await vi.advanceTimersByTimeAsync(2 * SYNC_START_DELAY_MS);
    const runs = s.runSync.mock.calls.length;
    // Offline for a while: a bill waits and the session now needs the cloud's confirmation.
    s.counts.waiting = 1;
    s.verification.needed = true;
    await vi.advanceTimersByTimeAsync(SYNC_TICK_INTERVAL_MS);
    expect(s.runSync).toHaveBeenCalledTimes(runs);
    expect(s.store.getState().sessionBlocked).toBe(true);

    // The check succeeds: the session store changes, and the settled session starts the engine again.
    s.verification.needed = false;
    s.scheduler.sessionChanged(settled);
    await vi.advanceTimersByTimeAsync(SYNC_START_DELAY_MS);
    expect(s.runSync).toHaveBeenCalledTimes(runs + 1);
    expect(s.runSync).toHaveBeenLastCalledWith('org-1', { force: true });

    // A later settle with nothing held back only refreshes the figures.
    s.scheduler.sessionChanged(settled);
    await vi.advanceTimersByTimeAsync(SYNC_START_DELAY_MS);
    expect(s.runSync).toHaveBeenCalledTimes(runs + 1);
    s.scheduler.unmount();
  });

  it('a page opened while the cloud was away asks for the confirmation on its ticks and sends once it comes', async () => {
    const s = setup({ waiting: 1, needsVerification: true });
    s.scheduler.sessionChanged(settled);
    await vi.advanceTimersByTimeAsync(2 * SYNC_START_DELAY_MS);
    expect(s.scheduler.organisation).toBe('org-1');
    expect(s.runSync).not.toHaveBeenCalled();
    expect(s.refresh).toHaveBeenCalled();
    expect(s.store.getState().sessionBlocked).toBe(true);

    s.verification.needed = false;
    s.scheduler.sessionChanged(settled);
    await vi.advanceTimersByTimeAsync(SYNC_START_DELAY_MS);
    expect(s.runSync).toHaveBeenCalledTimes(1);
    expect(s.store.getState().sessionBlocked).toBe(false);
    s.scheduler.unmount();
  });
});
