import { create, createStore, type StateCreator, type StoreApi } from 'zustand';
import type { OutboxSummary } from '../outbox/outboxRow';

export type SyncConnection = 'online' | 'offline' | 'syncing' | 'error';

export interface SyncStorageLabels {
  storageUsedLabel: string | null;
  storageQuotaLabel: string | null;
  storagePercent: number;
  quotaFull: boolean;
}

export interface SyncState extends SyncStorageLabels {
  connection: SyncConnection;
  pending: number;
  errorCount: number;
  deadCount: number;
  stuckCount: number;
  /** The session must be verified online before anything synchronises. */
  sessionBlocked: boolean;
  /** The last push met a stock conflict; cleared by a full catalogue pull. */
  stockConflict: boolean;
  /** The cursor of the last pull. */
  lastSyncAt: string | null;
  /** The user text of the current problem. */
  lastError: string | null;
}

export interface SyncActions {
  setConnection(connection: SyncConnection): void;
  setPending(pending: number): void;
  setOutboxSummary(summary: OutboxSummary): void;
  setSessionBlocked(blocked: boolean): void;
  setStockConflict(conflict: boolean): void;
  setLastSync(cursor: string | null): void;
  /** A problem text (or none); the connection follows it and the dead and stuck counts. */
  setError(text: string | null): void;
  /** Each figure given replaces the stored one; missing ones stay. */
  setStorage(partial: Partial<SyncStorageLabels>): void;
}

export type SyncStore = SyncState & SyncActions;

export const INITIAL_SYNC_STATE: SyncState = {
  connection: 'online',
  pending: 0,
  errorCount: 0,
  deadCount: 0,
  stuckCount: 0,
  sessionBlocked: false,
  stockConflict: false,
  lastSyncAt: null,
  lastError: null,
  storageUsedLabel: null,
  storageQuotaLabel: null,
  storagePercent: 0,
  quotaFull: false,
};

const initializer: StateCreator<SyncStore> = (set, get) => ({
  ...INITIAL_SYNC_STATE,
  setConnection: (connection) => set({ connection }),
  setPending: (pending) => set({ pending }),
  setOutboxSummary: (summary) =>
    set({ pending: summary.pending, errorCount: summary.error, deadCount: summary.dead, stuckCount: summary.stuck }),
  setSessionBlocked: (sessionBlocked) => set({ sessionBlocked }),
  setStockConflict: (stockConflict) => set({ stockConflict }),
  setLastSync: (lastSyncAt) => set({ lastSyncAt }),
  setError: (text) => {
    const { deadCount, stuckCount } = get();
    const problem = (text ?? '') !== '' || deadCount > 0 || stuckCount > 0;
    set({ lastError: text, connection: problem ? 'error' : 'online' });
  },
  setStorage: (partial) => {
    const next: Partial<SyncStorageLabels> = {};
    if (partial.storageUsedLabel !== undefined) next.storageUsedLabel = partial.storageUsedLabel;
    if (partial.storageQuotaLabel !== undefined) next.storageQuotaLabel = partial.storageQuotaLabel;
    if (partial.storagePercent !== undefined) next.storagePercent = partial.storagePercent;
    if (partial.quotaFull !== undefined) next.quotaFull = partial.quotaFull;
    set(next);
  },
});

/** A sync store of its own: tests make one per simulated window. */
export function createSyncStore(): StoreApi<SyncStore> {
  return createStore<SyncStore>()(initializer);
}

export type SyncStoreApi = StoreApi<SyncStore>;

/**
 * The page's one sync store: `useSyncStore()` or `useSyncStore((s) => s.pending)` in components,
 * `useSyncStore.getState()` elsewhere.
 */
export const useSyncStore = create<SyncStore>()(initializer);
