import type { OutboxRow, OutboxStatus, OutboxSummary } from '../outbox/outboxRow';
import type { LocalDataStore, LocalStoreName } from './localStores';
import type { SyncMeta } from './syncMeta';

/** A business record as the ten data stores hold it. */
export interface WrapperRow<T = unknown> {
  /** The business record's identifier as text. */
  id: string;
  orgId: string;
  data: T;
}

/**
 * A change of one organisation's `SyncMeta`, applied inside the same write as the read it
 * starts from. It gets the stored record (or null) and answers the record to store, or null
 * to leave the store as it is. It must not wait for anything: it runs inside the write.
 */
export type SyncMetaChange = (current: SyncMeta | null) => SyncMeta | null;

/** The stores one write batch may read and write. */
export type BatchStore = LocalDataStore | 'outbox';

export interface BatchRead {
  store: BatchStore;
  id: string;
}

/** What one batch stores: business records and outbox rows, all of one organisation. */
export interface WriteBatch {
  rows?: readonly { store: LocalDataStore; row: WrapperRow }[];
  outbox?: readonly OutboxRow[];
}

/**
 * Builds a batch from the stored records it read (each as `getById` answers it, null when
 * absent). It runs inside the write and must not wait for anything; throwing stores nothing.
 */
export type WriteBatchBuilder = (current: readonly unknown[]) => WriteBatch;

export const BATCH_ONE_ORG_TEXT = 'A write batch holds the records of one organisation';

/**
 * The one way the engine reaches its stores. Every operation is asynchronous and resolves
 * only once its write is durable in the store (a rejected promise carries the store's own
 * failure: an IndexedDB request error, a transaction error or abort, or the open-and-repair
 * texts). Nothing resolves on failure.
 *
 * Records are never deleted: a row is replaced by a later row with the same `id`.
 *
 * - `name`: the adapter's name ("indexeddb", "desktop-sql", "memory").
 * - `ready`: settles when the adapter can be used.
 * - `getMeta(orgId)`: the organisation's `SyncMeta`, or null.
 * - `setMeta(meta)`: stores it with `id` = `meta.orgId`.
 * - `updateMeta(orgId, change)`: read-modify-write of the organisation's `SyncMeta` as one
 *   write, so two changes (two bills, a bill and a pull) never both start from the same
 *   record; answers the stored record afterwards (null when there is none).
 * - `putAll(store, rows)`: stores every row (its `id`, `orgId` and `data`) in one write.
 * - `getAll(store, orgId)`: the `data` of every row of the organisation.
 * - `getById(store, id)`: the row's `data`, or the stored record itself when it has no
 *   `data` (an outbox row or a meta record comes back whole); null when absent.
 * - `putOne(store, row)`: stores the row.
 * - `enqueue(row)`: stores an `OutboxRow` as it stands (an existing `id` is replaced).
 * - `pendingOutbox(orgId)`: the rows a push may take now, oldest `createdAt` first.
 * - `listOutbox(orgId)`: every row whose status is not DONE, newest `createdAt` first.
 * - `outboxSummary(orgId)`: the counts of `listOutbox`.
 * - `markOutbox(id, status, lastError?, attempts?)`: rewrites the row with the status,
 *   `lastError` = the text or null, `attempts` = the count or the row's own (0 when none);
 *   nothing when the row is absent.
 * - `recoverStuckSyncing(orgId)`: rows stuck in SYNCING become PENDING with "Recovered from
 *   stuck sync", attempts unchanged; answers how many.
 * - `resetOutboxForRetry(id)`: PENDING, `lastError` null, `attempts` 0.
 * - `dismissOutbox(id)`: DISMISSED with "Dismissed on this device".
 * - `pendingCount(orgId)`: how many rows `pendingOutbox` answers.
 * - `writeBatch(orgId, reads, build)`: reads the named records and stores what `build`
 *   answers in one write: every record and outbox row of it, or (when anything fails, the
 *   builder included) none. A write that must never leave a record without its outbox row
 *   (or stock moved without its record) goes through here.
 */
export interface LocalDbAdapter {
  readonly name: string;
  readonly ready: Promise<void>;
  getMeta(orgId: string): Promise<SyncMeta | null>;
  setMeta(meta: SyncMeta): Promise<void>;
  updateMeta(orgId: string, change: SyncMetaChange): Promise<SyncMeta | null>;
  putAll(store: LocalStoreName, rows: readonly WrapperRow[]): Promise<void>;
  getAll<T = unknown>(store: LocalStoreName, orgId: string): Promise<T[]>;
  getById<T = unknown>(store: LocalStoreName, id: string): Promise<T | null>;
  putOne(store: LocalStoreName, row: WrapperRow): Promise<void>;
  enqueue(row: OutboxRow): Promise<void>;
  pendingOutbox(orgId: string): Promise<OutboxRow[]>;
  listOutbox(orgId: string): Promise<OutboxRow[]>;
  outboxSummary(orgId: string): Promise<OutboxSummary>;
  markOutbox(id: string, status: OutboxStatus, lastError?: string | null, attempts?: number): Promise<void>;
  recoverStuckSyncing(orgId: string): Promise<number>;
  resetOutboxForRetry(id: string): Promise<void>;
  dismissOutbox(id: string): Promise<void>;
  pendingCount(orgId: string): Promise<number>;
  writeBatch(orgId: string, reads: readonly BatchRead[], build: WriteBatchBuilder): Promise<void>;
}

/**
 * A stored record as the store keeps it: a wrapper row, an outbox row or a meta record, plus
 * the time (ms since the epoch) this device last wrote it. The write time never leaves the
 * store: reads and snapshots drop it. It lets an older snapshot fill gaps without moving a
 * newer record back.
 */
export type StoredRecord = Record<string, unknown> & { id: string; orgId?: string; _localWrittenAt?: number };

/**
 * Decides, for one incoming record of a snapshot, what the store keeps: the incoming
 * record, the existing one (answer null to leave it), or a blend of both.
 */
export type MergeChoice = (existing: StoredRecord | undefined, incoming: StoredRecord) => StoredRecord | null;

/**
 * The browser-side database itself (IndexedDB in pages, a memory copy in tests): the adapter
 * operations plus the raw access that export and import need.
 */
export interface BrowserLocalDb extends LocalDbAdapter {
  /** Every stored record of the organisation in the store, as stored (write time included). */
  readRecords(store: LocalStoreName, orgId: string): Promise<StoredRecord[]>;
  /**
   * The organisation's meta record and its records of every other store, read as one cut (a
   * single read), so a write made meanwhile is either wholly in it or not at all.
   */
  readOrgCut(orgId: string): Promise<{ meta: StoredRecord | null; records: Map<LocalStoreName, StoredRecord[]> }>;
  /**
   * Merges records of one organisation in one write: each incoming record is compared with
   * the stored record of the same `id` and `choose` answers what to keep.
   */
  mergeRecords(store: LocalStoreName, orgId: string, incoming: readonly StoredRecord[], choose: MergeChoice): Promise<void>;
}
