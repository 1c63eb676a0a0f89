import { runStoresTransaction, runTransaction } from './idbTransaction';
import type { BrowserLocalDb, StoredRecord } from './localDbAdapter';
import { createLocalDbOnEngine, type Clock } from './localDbOnEngine';
import { ORG_INDEX_NAME } from './localStores';
import { openLocalShopDb } from './openLocalShopDb';
import type { RecordEngine } from './recordEngine';

export interface IndexedDbAdapterOptions {
  /** The database factory; the page's `indexedDB` when not given. */
  indexedDB?: IDBFactory | null;
  /** The key ranges of that factory; the page's `IDBKeyRange` when not given. */
  keyRange?: typeof IDBKeyRange | null;
  now?: Clock;
}

/**
 * A batch is a write the user was told is saved (a bill that may already be printed): it
 * completes only once it is on the disk, not merely handed to the operating system.
 */
const BATCH_DURABILITY: IDBTransactionOptions = { durability: 'strict' };

/** Records per read when a store is exported whole. */
const EXPORT_BATCH = 2_000;

function pageIndexedDb(): IDBFactory | null {
  try {
    return typeof indexedDB === 'undefined' ? null : indexedDB;
  } catch {
    // Some web views throw on access when storage is switched off.
    return null;
  }
}

function isClosedConnection(error: unknown): boolean {
  return typeof DOMException !== 'undefined' && error instanceof DOMException && error.name === 'InvalidStateError';
}

/**
 * The browser-side adapter over the "tessaron-local-shop" database. One connection is kept
 * per adapter; it is dropped when another page needs to change the database (version change)
 * or the web view closes it, and opened (and repaired) again at the next operation.
 */
export function createIndexedDbAdapter(options: IndexedDbAdapterOptions = {}): BrowserLocalDb {
  const factory = options.indexedDB === undefined ? pageIndexedDb() : options.indexedDB;
  const keyRange = options.keyRange ?? (typeof IDBKeyRange === 'undefined' ? null : IDBKeyRange);
  let connection: Promise<IDBDatabase> | null = null;

  const connect = (): Promise<IDBDatabase> => {
    if (!connection) {
      const opening = openLocalShopDb(factory).then((db) => {
        const forget = () => {
          if (connection === opening) connection = null;
        };
        db.onversionchange = () => {
          db.close();
          forget();
        };
        db.onclose = forget;
        return db;
      });
      opening.catch(() => {
        if (connection === opening) connection = null;
      });
      connection = opening;
    }
    return connection;
  };

  const withDb = async <T>(work: (db: IDBDatabase) => Promise<T>): Promise<T> => {
    const db = await connect();
    try {
      return await work(db);
    } catch (error) {
      if (!isClosedConnection(error)) throw error;
      // The connection was closed under us (another page repaired the database): once more on a fresh one.
      if (connection) connection = null;
      return work(await connect());
    }
  };

  const engine: RecordEngine = {
    ready: connect().then(() => undefined),
    get: (name, id) =>
      withDb((db) =>
        runTransaction(db, name, 'readonly', (store) => {
          const request = store.get(id);
          return () => (request.result as StoredRecord | undefined) ?? null;
        }),
      ),
    byOrg: (name, orgId) =>
      withDb((db) =>
        runTransaction(db, name, 'readonly', (store) => {
          const request = store.index(ORG_INDEX_NAME).getAll(orgId);
          return () => request.result as StoredRecord[];
        }),
      ),
    putMany: (name, records) =>
      withDb((db) =>
        runTransaction(db, name, 'readwrite', (store) => {
          for (const record of records) store.put(record);
          return () => undefined;
        }),
      ),
    modify: (name, id, change) =>
      withDb((db) =>
        runTransaction(db, name, 'readwrite', (store, guard) => {
          let after: StoredRecord | null = null;
          const request = store.get(id);
          request.onsuccess = guard(() => {
            const current = (request.result as StoredRecord | undefined) ?? null;
            const next = change(current);
            if (next) store.put(next);
            after = next ?? current;
          });
          return () => after;
        }),
      ),
    modifyOrg: (name, orgId, change) =>
      withDb((db) =>
        runTransaction(db, name, 'readwrite', (store, guard) => {
          const request = store.index(ORG_INDEX_NAME).getAll(orgId);
          request.onsuccess = guard(() => {
            for (const record of change(request.result as StoredRecord[])) store.put(record);
          });
          return () => undefined;
        }),
      ),
    readOrg: (names, orgId) =>
      withDb((db) =>
        runStoresTransaction(db, names, 'readonly', (storeOf, guard) => {
          const found = new Map<(typeof names)[number], StoredRecord[]>();
          for (const name of names) {
            const store = storeOf(name);
            if (name === 'meta') {
              const request = store.get(orgId);
              request.onsuccess = () => {
                const record = request.result as StoredRecord | undefined;
                found.set(name, record ? [record] : []);
              };
            } else {
              // When every record of the store is the organisation's (one shop on this device,
              // the usual case), the store is read whole in key order, which the web view does
              // about twice as fast as the same records through the organisation index.
              // Read in batches within the same transaction: the page turns each batch into
              // records as it arrives and handles input between two of them.
              const all = store.count();
              const own = store.index(ORG_INDEX_NAME).count(orgId);
              own.onsuccess = guard(() => {
                if (own.result !== all.result) {
                  const request = store.index(ORG_INDEX_NAME).getAll(orgId);
                  request.onsuccess = () => found.set(name, request.result as StoredRecord[]);
                  return;
                }
                const rows: StoredRecord[] = [];
                const readFrom = (after: IDBValidKey | null) => {
                  // Without key ranges the store is read in one go.
                  const range = after === null || !keyRange ? null : keyRange.lowerBound(after, true);
                  const request = keyRange ? store.getAll(range, EXPORT_BATCH) : store.getAll();
                  request.onsuccess = guard(() => {
                    const batch = request.result as StoredRecord[];
                    for (const record of batch) rows.push(record);
                    const last = batch[batch.length - 1];
                    if (!keyRange || batch.length < EXPORT_BATCH || !last) found.set(name, rows);
                    else readFrom(last.id as IDBValidKey);
                  });
                };
                readFrom(null);
              });
            }
          }
          return () => found;
        }),
      ),
    batch: (names, reads, change) =>
      withDb((db) =>
        runStoresTransaction(db, names, 'readwrite', (storeOf, guard) => {
          const current: (StoredRecord | null)[] = reads.map(() => null);
          const write = () => {
            for (const { store, record } of change(current)) storeOf(store).put(record);
          };
          if (reads.length === 0) {
            write();
            return () => undefined;
          }
          let waiting = reads.length;
          reads.forEach(({ store, id }, index) => {
            const request = storeOf(store).get(id);
            request.onsuccess = guard(() => {
              current[index] = (request.result as StoredRecord | undefined) ?? null;
              waiting -= 1;
              if (waiting === 0) write();
            });
          });
          return () => undefined;
        }, BATCH_DURABILITY),
      ),
  };
  engine.ready.catch(() => undefined);
  return createLocalDbOnEngine('indexeddb', engine, options.now);
}
