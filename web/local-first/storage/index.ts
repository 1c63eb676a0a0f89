import { connectStorageSessionHooks } from './connectStorageSessionHooks';

export {
  isDesktopOfflinePrepared,
  markDesktopOfflinePrepared,
  OFFLINE_PREPARED_KEY_PREFIX,
  offlinePreparedKey,
  subscribeOfflinePrepared,
} from './offlinePrepared';
export { useOfflinePrepared, usePcPreparedForOffline } from './usePcPreparedForOffline';
export { defaultPrepareDeps, prepareDesktopForOffline, type PrepareDeps, type PrepareResult } from './prepareDesktopForOffline';
export { connectStorageSessionHooks, warmCatalogue } from './connectStorageSessionHooks';
export {
  fetchStorageUsage,
  quotaLevel,
  quotaPercent,
  readStorageUsage,
  recomputeStorageUsage,
  STORAGE_RECOMPUTE_PATH,
  STORAGE_USAGE_PATH,
  storageUsageFromMeta,
  type QuotaLevel,
  type StorageCategory,
  type StorageUsage,
} from './storageUsage';
export { StorageSyncPage } from './StorageSyncPage';
export { OfflinePrepareNotice } from './OfflinePrepareNotice';
export { SyncRecoveryList } from './SyncRecoveryList';
export { LOCAL_CATALOG_READY } from './storageTexts';

// Every page that loads the storage area lets the session's warm-up prepare the PC.
connectStorageSessionHooks();
