import type { BrowserLocalDb, StoredRecord } from './localDbAdapter';
import { LOCAL_STORE_NAMES, type LocalStoreName } from './localStores';
import { createLocalDbOnEngine, type Clock } from './localDbOnEngine';
import type { RecordEngine } from './recordEngine';

/**
 * A browser-side store held in page memory, for tests and for pages that must run without
 * IndexedDB. Records are copied in and out, as a real store would, so a caller changing an
 * object it stored or read changes nothing inside.
 */
export function createMemoryLocalDb(options: { now?: Clock } = {}): BrowserLocalDb {
  const stores = new Map<LocalStoreName, Map<string, StoredRecord>>(LOCAL_STORE_NAMES.map((name) => [name, new Map()]));
  const storeOf = (name: LocalStoreName): Map<string, StoredRecord> => {
    const store = stores.get(name);
    if (!store) throw new Error(`No object store named ${String(name)}`);
    return store;
  };
  const copy = <T>(value: T): T => structuredClone(value);
  const checkKey = (record: StoredRecord): void => {
    if (typeof record.id !== 'string' && typeof record.id !== 'number') {
      throw new Error('A stored record needs an "id"');
    }
  };
  const put = (name: LocalStoreName, records: readonly StoredRecord[]): void => {
    const store = storeOf(name);
    records.forEach(checkKey);
    for (const record of records) store.set(String(record.id), copy(record));
  };
  const ofOrg = (name: LocalStoreName, orgId: string): StoredRecord[] =>
    [...storeOf(name).values()].filter((record) => record.orgId === orgId).map(copy);

  const engine: RecordEngine = {
    ready: Promise.resolve(),
    async get(name, id) {
      const record = storeOf(name).get(String(id));
      return record ? copy(record) : null;
    },
    async byOrg(name, orgId) {
      return ofOrg(name, orgId);
    },
    async putMany(name, records) {
      put(name, records);
    },
    async modify(name, id, change) {
      const current = storeOf(name).get(String(id));
      const next = change(current ? copy(current) : null);
      if (!next) return current ? copy(current) : null;
      put(name, [next]);
      return copy(next);
    },
    async modifyOrg(name, orgId, change) {
      put(name, change(ofOrg(name, orgId)));
    },
    async readOrg(names, orgId) {
      return new Map(
        names.map((name) => {
          if (name !== 'meta') return [name, ofOrg(name, orgId)];
          const record = storeOf(name).get(orgId);
          return [name, record ? [copy(record)] : []];
        }),
      );
    },
    async batch(names, reads, change) {
      const current = reads.map(({ store, id }) => {
        const record = storeOf(store).get(String(id));
        return record ? copy(record) : null;
      });
      const writes = change(current);
      // Everything is checked before anything is stored, so a bad record stores none.
      for (const { store, record } of writes) {
        if (!names.includes(store)) throw new Error(`No object store named ${String(store)} in this write`);
        checkKey(record);
      }
      for (const { store, record } of writes) put(store, [record]);
    },
  };
  return createLocalDbOnEngine('memory', engine, options.now);
}
