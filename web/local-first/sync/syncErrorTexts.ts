/**
 * How failures of the synchronisation path read to the cashier. The cloud and the network word
 * their failures in many ways; these rules pick out the few kinds that need their own sentence
 * (a stock conflict, a busy database, the cloud's file storage, a lost network) and leave every
 * other message as the server wrote it.
 */
import { getApiRuntime } from '@/foundation/api';

export interface SyncFailure {
  code?: string | null;
  message?: string | null;
}

export const DB_BUSY_SYNC_MESSAGE =
  'Shop database was busy. Sync will retry automatically — tap Retry if this stays after a minute.';
export const STOCK_CONFLICT_MESSAGE =
  'Stock changed on another device. Open Settings → Storage → Repair full catalog from cloud, then retry sync.';
export const NOT_ENOUGH_STOCK_HINT =
  'Not enough stock on the server. Refresh inventory from cloud, adjust quantities, then retry.';
export const SERVER_INTERNALS_MESSAGE = 'Could not save shop data right now. Sync will retry automatically.';
export const CLOUD_UNREACHABLE_ONLINE_MESSAGE =
  'Could not reach Dravelle servers (Wi\u2011Fi looks connected). Sync will retry — or use Settings → Storage → Sync.';
export const CLOUD_UNREACHABLE_OFFLINE_MESSAGE =
  'Could not reach the cloud. Check your internet connection and try Retry sync.';

const STOCK_CONFLICT_PHRASES = ['stock was updated on another device', 'stock_conflict', 'not enough stock'];
const DB_BUSY_PHRASES = [
  'database is locked',
  'sqlite_busy',
  'sqlite_busy_snapshot',
  'database locked',
  'sqlite query timed out',
  'socket timeout',
  'p1008',
  'code: `5`',
  'code: 5',
];
const NETWORK_PHRASES = ['networkerror', 'load failed', 'network request failed'];
const SERVER_INTERNALS_PHRASES = ['$executeRawUnsafe', 'prisma.'];

const text = (value: unknown): string => (typeof value === 'string' ? value : '');
const lower = (value: unknown): string => text(value).toLowerCase();

export function isStockConflictError(failure: SyncFailure): boolean {
  if (text(failure.code).trim() === 'STOCK_CONFLICT') return true;
  const message = lower(failure.message);
  return STOCK_CONFLICT_PHRASES.some((phrase) => message.includes(phrase));
}

/** The message, or the code when there is no message, names a database that was busy or timed out. */
export function isDatabaseBusySyncError(failure: SyncFailure): boolean {
  const subject = lower(failure.message) || lower(failure.code);
  return DB_BUSY_PHRASES.some((phrase) => subject.includes(phrase));
}

/** A failure of the cloud's file storage (backups, photos): never a synchronisation failure. */
export function isCloudFileError(failure: SyncFailure): boolean {
  if (text(failure.code) === 'STORAGE_FULL') return true;
  const message = lower(failure.message);
  return (
    message.includes('cloud backup') ||
    message.includes('cloud storage') ||
    (message.includes('photo') && message.includes('backup')) ||
    (message.includes('quota exceeded') && message.includes('photo'))
  );
}

export function isNetworkFetchError(message: unknown): boolean {
  const subject = lower(message).trim();
  return subject === 'failed to fetch' || NETWORK_PHRASES.some((phrase) => subject.includes(phrase));
}

/**
 * The sentence a synchronisation failure shows, or null when it must show nothing (a file-storage
 * failure, or a failure without a message).
 */
export function sanitizeShopSyncError(
  failure: SyncFailure,
  isOnline: () => boolean = () => getApiRuntime().isOnline(),
): string | null {
  if (isCloudFileError(failure)) return null;
  if (isDatabaseBusySyncError(failure)) return DB_BUSY_SYNC_MESSAGE;
  const message = text(failure.message);
  if (message === '') return null;
  if (SERVER_INTERNALS_PHRASES.some((phrase) => message.includes(phrase))) return SERVER_INTERNALS_MESSAGE;
  if (isNetworkFetchError(message)) {
    return isOnline() ? CLOUD_UNREACHABLE_ONLINE_MESSAGE : CLOUD_UNREACHABLE_OFFLINE_MESSAGE;
  }
  return message;
}

/** What the cashier should do about a stock conflict; nothing for any other failure. */
export function stockRepairHint(failure: SyncFailure): string | null {
  if (!isStockConflictError(failure)) return null;
  if (lower(failure.message).includes('not enough stock')) return NOT_ENOUGH_STOCK_HINT;
  return STOCK_CONFLICT_MESSAGE;
}
