import type { LocalStoreName } from './localStores';
import type { StoredRecord } from './localDbAdapter';

/**
 * The few primitive operations a browser-side store must offer. The adapter's meaning
 * (outbox order, marking, write times, merging) is written once on top of them, so the
 * IndexedDB store and the memory store cannot drift apart.
 *
 * Each operation is one transaction: a `change` callback runs inside it and must not wait
 * for anything.
 */
export interface RecordEngine {
  readonly ready: Promise<void>;
  get(store: LocalStoreName, id: string): Promise<StoredRecord | null>;
  byOrg(store: LocalStoreName, orgId: string): Promise<StoredRecord[]>;
  putMany(store: LocalStoreName, records: readonly StoredRecord[]): Promise<void>;
  /** Reads one record and stores what `change` answers (null: no write); answers the record stored afterwards. */
  modify(
    store: LocalStoreName,
    id: string,
    change: (current: StoredRecord | null) => StoredRecord | null,
  ): Promise<StoredRecord | null>;
  /** Reads the organisation's records and stores every record `change` answers. */
  modifyOrg(
    store: LocalStoreName,
    orgId: string,
    change: (records: StoredRecord[]) => readonly StoredRecord[],
  ): Promise<void>;
  /**
   * One read over several stores: the organisation's records of each (its meta record for
   * "meta"), all as of one moment, so no write lands between two of them.
   */
  readOrg(stores: readonly LocalStoreName[], orgId: string): Promise<Map<LocalStoreName, StoredRecord[]>>;
  /**
   * One write over several stores: reads the named records (null when absent) and stores every
   * record `change` answers, all of it or, when anything fails, nothing.
   */
  batch(
    stores: readonly LocalStoreName[],
    reads: readonly RecordRef[],
    change: (current: (StoredRecord | null)[]) => readonly RecordWrite[],
  ): Promise<void>;
}

export interface RecordRef {
  store: LocalStoreName;
  id: string;
}

export interface RecordWrite {
  store: LocalStoreName;
  record: StoredRecord;
}

export const WRITTEN_AT_FIELD = '_localWrittenAt';

/** The record without the store's own write time. */
export function withoutWriteTime<T extends StoredRecord>(record: T): Omit<T, typeof WRITTEN_AT_FIELD> {
  if (!(WRITTEN_AT_FIELD in record)) return record;
  const copy: Record<string, unknown> = { ...record };
  delete copy[WRITTEN_AT_FIELD];
  return copy as Omit<T, typeof WRITTEN_AT_FIELD>;
}

export function writeTimeOf(record: StoredRecord | undefined | null): number {
  const at = record?.[WRITTEN_AT_FIELD];
  return typeof at === 'number' && Number.isFinite(at) ? at : Number.NEGATIVE_INFINITY;
}
