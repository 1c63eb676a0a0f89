import { connectSyncSessionHooks } from './connectSyncSessionHooks';

export * from './syncErrorTexts';
export * from './classifyPushError';
export * from './formatByteSize';
export * from './useSyncStore';
export { useSyncEnded } from './useSyncEnded';
export * from './syncHub';
export * from './syncSession';
export * from './syncWire';
export {
  defaultSyncDeps,
  PULL_TIMEOUT_MS,
  PUSH_TIMEOUT_MS,
  SMALL_SYNC_CALL_TIMEOUT_MS,
  SYNC_THROTTLE_MS,
  type SyncDeps,
  type SyncFetch,
} from './syncDeps';
export { CATALOG_PAGE_SIZE, changesPath, pullPath, SYNC_CHANGES_PATH, SYNC_DRAIN_PATH, SYNC_PULL_PATH, SYNC_PUSH_PATH } from './syncEndpoints';
export { mergeSaleCreatedAt, storageLabels } from './storePulledPage';
export type { DeltaSources } from './pulls';
export { PUSH_FAILED_TEXT, saleIdOf, type PushOutcome } from './pushOutbox';
export { deadChangesText, DRAIN_FAILED_TEXT, SYNC_INTERRUPTED_TEXT, type RunSyncOptions } from './runSync';
export { createSyncEngine, getSyncEngine, isStockConflictText, setSyncEngine, type SyncEngine } from './syncEngine';
export * from './syncOperations';
export * from './syncTickScheduler';
export * from './syncStatusTexts';
export { getPageSyncScheduler, SyncScheduler } from './SyncScheduler';
export { SyncStatusPill } from './SyncStatusPill';
export { OfflineBanner } from './OfflineBanner';
export { LocalDataAlert } from './LocalDataAlert';
export { authSyncSession } from './authSyncSession';
export { connectSyncSessionHooks } from './connectSyncSessionHooks';

// Every page that loads the engine lets the session lift the sync block and set the hub choice.
connectSyncSessionHooks();
