import type { StoreApi } from 'zustand';
import { apiFetch, getApiRuntime, type ApiRequestInit } from '@/foundation/api';
import { fiscalYearLabel } from '../bills/fiscalYearLabel';
import { getLocalDb } from '../db/getLocalDb';
import type { LocalDbAdapter } from '../db/localDbAdapter';
import { isInsideDesktopShell, isLocalSyncHub, refreshWebHubFromLocalMeta, setWebHubCatalogSynced } from './syncHub';
import { getSyncSession, type SyncSession } from './syncSession';
import { useSyncStore, type SyncStore } from './useSyncStore';

/** A push waits this long for the cloud's answer; its rows go back to waiting after that. */
export const PUSH_TIMEOUT_MS = 60_000;
/** The change manifest and the drain are small calls. */
export const SMALL_SYNC_CALL_TIMEOUT_MS = 60_000;
/** One pull page (a catalogue page holds up to 1,000 stock rows). */
export const PULL_TIMEOUT_MS = 120_000;
/** Unforced runs closer together than this (by their start) do nothing. */
export const SYNC_THROTTLE_MS = 30_000;

export type SyncFetch = <T = unknown>(path: string, init?: ApiRequestInit) => Promise<T>;

/**
 * Everything a synchronisation engine reaches outside itself. The page's engine uses the real
 * ones; tests give each simulated window its own store and clock, and a device its own database.
 */
export interface SyncDeps {
  db: () => LocalDbAdapter;
  fetch: SyncFetch;
  store: StoreApi<SyncStore>;
  /** Milliseconds since the epoch. */
  now: () => number;
  /** The browser's own view of the network. */
  isOnline: () => boolean;
  isHub: () => boolean;
  insideShell: () => boolean;
  session: () => SyncSession;
  refreshHubFromMeta: (orgId: string, db: LocalDbAdapter) => Promise<void>;
  setCatalogSynced: (synced: boolean) => void;
  /** Started after every completed run, never awaited (the books status refresh). */
  afterRun: (orgId: string) => void;
  newId: () => string;
  fiscalYear: (at: Date) => string;
  timeouts: { push: number; small: number; pull: number };
  throttleMs: number;
}

export function defaultSyncDeps(afterRun: (orgId: string) => void = () => undefined): SyncDeps {
  return {
    db: getLocalDb,
    fetch: apiFetch,
    store: useSyncStore,
    now: () => Date.now(),
    isOnline: () => getApiRuntime().isOnline(),
    isHub: isLocalSyncHub,
    insideShell: isInsideDesktopShell,
    session: getSyncSession,
    refreshHubFromMeta: refreshWebHubFromLocalMeta,
    setCatalogSynced: setWebHubCatalogSynced,
    afterRun,
    newId: () => crypto.randomUUID(),
    fiscalYear: (at) => fiscalYearLabel(at),
    timeouts: { push: PUSH_TIMEOUT_MS, small: SMALL_SYNC_CALL_TIMEOUT_MS, pull: PULL_TIMEOUT_MS },
    throttleMs: SYNC_THROTTLE_MS,
  };
}
