/** The fixed sentences of the Storage & Sync page, its preparation and the layout's notice. */

export const STORAGE_PAGE_TITLE = 'Storage & Sync';
export const STORAGE_PAGE_DESCRIPTION =
  'Bills, stock and customers sync to your shop cloud. Photo and file quota is shown below when enabled.';
export const STORAGE_PAGE_SHOP_DESCRIPTION =
  'Bills, stock and customers on this device sync to your shop cloud (left); your cloud storage use is on the right.';
export const LOADING_STORAGE_TEXT = 'Loading storage…';

export const PREPARE_NO_ORGANIZATION = 'Select an organization first.';
export const PREPARE_DESKTOP_ONLY = 'Offline prepare is only available on the desktop sync app.';
export const PREPARE_NEEDS_INTERNET = 'Internet connection is required to prepare this PC for offline use.';
export const PREPARE_READY =
  'This PC is ready for offline billing. You can disconnect and continue working; changes will sync when you are back online.';
export const PREPARE_CATALOG_UNFINISHED =
  'Catalog download did not finish. Stay online and try again, or use Repair full catalog from cloud.';
export const PREPARE_FAILED = 'Could not prepare this PC.';

export const PREPARE_CARD_TITLE = 'Prepare this PC for offline';
export const PREPARE_CARD_TEXT =
  'Download branches, products, and stock to this device while you are online. After that, billing works offline for up to 30 days without signing in again (until you log out or the period expires).';
export const PREPARED_TEXT = 'Ready — offline billing is enabled on this PC.';
export const PREPARE_NEEDS_VERIFIED_SESSION = 'Sign in online with a verified session before preparing.';
export const PREPARE_BUTTON = 'Prepare for offline';
export const REPREPARE_BUTTON = 'Re-prepare offline data';
export const PREPARING_BUTTON = 'Downloading…';

export const SHOP_DATA_TITLE = 'Shop data (bills & stock)';
export const SHOP_DATA_TEXT = 'Invoices, returns, inventory, customers and udhaar sync to your shop cloud.';
/**
 * Shop data is sealed on disk under a per-user key that the desktop keyring (Secret Service)
 * holds, or, without a keyring, a key file that only this user can read.
 */
export const LOCAL_CATALOG_READY =
  'Local catalog ready on this PC. Shop data is encrypted on disk (key in the desktop keyring or a file only you can read).';
export const LOCAL_CATALOG_MISSING = 'Full catalog not downloaded yet — use Repair from cloud.';
export const VERIFYING_SESSION_TEXT = 'Verifying your session with the server…';
export const OFFLINE_WITH_SESSION_TEXT =
  'You are offline with a saved session — billing works locally. Connect to sync uploads.';
export const SESSION_NOT_VERIFIED_TEXT = 'Session could not be verified. Check internet, then verify to sync shop data.';
export const VERIFY_SESSION_BUTTON = 'Verify session';
export const VERIFYING_BUTTON = 'Verifying…';
export const LAST_SYNC_LABEL = 'Last sync: ';
export const NEVER_TEXT = 'Never';
export const SYNC_NOW_BUTTON = 'Sync shop data now';
export const REPAIR_CATALOG_BUTTON = 'Repair full catalog from cloud';
// This build's desktop app runs on Linux, so the sentence names the desktop app rather than one system.
export const CLOUD_READER_TEXT = 'This device reads shop data from the cloud. Use the desktop app for offline billing.';

export const RECOVERY_TITLE = 'Sync recovery';
export const REPAIR_AND_RETRY_BUTTON = 'Repair catalog & retry';
export const OPEN_INVENTORY_LINK = 'Open inventory';
export const RETRY_BUTTON = 'Retry';
export const DISMISS_BUTTON = 'Dismiss';
export const CONFIRM_DISMISS_BUTTON = 'Confirm dismiss';
export const CANCEL_BUTTON = 'Cancel';
export const RETRY_ALL_BUTTON = 'Retry all repairable';

export const CLOUD_STORAGE_TITLE = 'Cloud storage';
export const CLOUD_NEAR_LIMIT = 'You are near your cloud storage limit. Shop billing and sync still work.';
export const CLOUD_FULL = 'Cloud storage is full. Shop billing and sync still work; contact us to add space.';
export const LAST_MEASURED_LABEL = 'Last measured: ';
export const RECALCULATE_BUTTON = 'Recalculate usage';

export const FILES_TITLE = 'Photos, PDFs & backups';
export const FILE_QUOTA_LABEL = 'File quota';
export const FILES_APPROACHING = 'Approaching your photo/file limit. Shop billing still works.';
export const FILES_FULL = 'Cloud full for new photos/backups. Shop billing and sync still work.';
export const FILES_NEAR_NOTE = 'You are near your photo/file limit. Shop data sync is not affected.';
export const FILES_PAUSED_NOTE = 'New photo and backup uploads are paused. Billing on this device still works.';
export const LAST_BACKUP_LABEL = 'Last cloud backup: ';
export const NO_FILES_TEXT = 'No photos, PDFs or backups in this quota yet';

export const STORAGE_SETTINGS_PATH = '/settings/storage';
