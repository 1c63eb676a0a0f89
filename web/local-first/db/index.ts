export * from './localStores';
export type { SyncMeta, SyncStorageFigures } from './syncMeta';
export { newSyncMeta } from './syncMeta';
export type { BatchRead, BatchStore, BrowserLocalDb, LocalDbAdapter, SyncMetaChange, WrapperRow, WriteBatch, WriteBatchBuilder } from './localDbAdapter';
export { BATCH_ONE_ORG_TEXT } from './localDbAdapter';
export { buildOrgSnapshot, ORG_SNAPSHOT_VERSION, type OrgSnapshot } from './orgSnapshot';
export { createIndexedDbAdapter, type IndexedDbAdapterOptions } from './indexedDbAdapter';
export { createMemoryLocalDb } from './memoryLocalDb';
export {
  createDesktopStoreAdapter,
  LOAD_FAILED_TEXT,
  SAVE_FAILED_TEXT,
  SHOP_SNAPSHOT_FLUSH_GLOBAL,
  SNAPSHOT_SAVE_DELAY_MS,
  type DesktopStoreAdapterOptions,
} from './desktopStoreAdapter';
export { getLocalDb } from './getLocalDb';
export { exportIndexedOrg } from './exportIndexedOrg';
export { importIndexedOrg } from './importIndexedOrg';
export { NO_INDEXED_DB_TEXT } from './openLocalShopDb';
export * from './localDbHealth';
export { base64ToUtf8, decodeStoredSnapshotText, utf8ToBase64 } from './snapshotBase64';
export { encodeSnapshotBase64 } from './snapshotEncoding';
