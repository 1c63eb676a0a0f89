import { IDBFactory } from 'fake-indexeddb';
import { describe, expect, it } from 'vitest';
import { createIndexedDbAdapter } from './indexedDbAdapter';
import { LOCAL_SHOP_DB_NAME, LOCAL_STORE_NAMES } from './localStores';
import { openLocalShopDb } from './openLocalShopDb';

function openRaw(factory: IDBFactory, version: number, stores: readonly string[]): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = factory.open(LOCAL_SHOP_DB_NAME, version);
    request.onupgradeneeded = () => {
      for (const name of stores) request.result.createObjectStore(name, { keyPath: 'id' }).createIndex('orgId', 'orgId');
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

async function seed(db: IDBDatabase, store: string, record: Record<string, unknown>): Promise<void> {
  await new Promise<void>((resolve, reject) => {
    const tx = db.transaction(store, 'readwrite');
    tx.objectStore(store).put(record);
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error);
  });
}

describe('opening the local shop database', () => {
  it('creates all twelve stores, each keyed by id with an orgId index', async () => {
    const db = await openLocalShopDb(new IDBFactory());
    expect([...db.objectStoreNames].sort()).toEqual([...LOCAL_STORE_NAMES].sort());
    const tx = db.transaction([...LOCAL_STORE_NAMES]);
    for (const name of LOCAL_STORE_NAMES) {
      const store = tx.objectStore(name);
      expect(store.keyPath).toBe('id');
      expect(store.index('orgId').unique).toBe(false);
    }
    db.close();
  });

  it('upgrades an older database in place, keeping its records', async () => {
    const factory = new IDBFactory();
    const old = await openRaw(factory, 1, ['meta', 'sales']);
    await seed(old, 'sales', { id: 's1', orgId: 'o', data: { total: 1 } });
    old.close();

    const adapter = createIndexedDbAdapter({ indexedDB: factory });
    expect(await adapter.getById('sales', 's1')).toEqual({ total: 1 });
    await adapter.putOne('attendance', { id: 'a1', orgId: 'o', data: {} });
  });

  it('deletes and re-creates a database already at version 2 that lacks stores', async () => {
    const factory = new IDBFactory();
    const broken = await openRaw(factory, 2, ['meta', 'sales']);
    await seed(broken, 'sales', { id: 's1', orgId: 'o', data: {} });
    broken.close();

    const db = await openLocalShopDb(factory);
    expect(db.objectStoreNames.length).toBe(12);
    db.close();
    // The repair starts from an empty database.
    expect(await createIndexedDbAdapter({ indexedDB: factory }).getById('sales', 's1')).toBeNull();
  });

  it('names the stores still missing when the repair does not help', async () => {
    // A web view whose database keeps coming back without two stores.
    const real = new IDBFactory();
    const hiding = new Set(['credits', 'staff']);
    const hide = (db: IDBDatabase): IDBDatabase => {
      const names = () => [...db.objectStoreNames].filter((n) => !hiding.has(n));
      return new Proxy(db, {
        get(target, key) {
          if (key === 'objectStoreNames') return { length: names().length, contains: (n: string) => names().includes(n) };
          const value = Reflect.get(target, key, target);
          return typeof value === 'function' ? value.bind(target) : value;
        },
      });
    };
    const factory = {
      open: (name: string, version: number) => {
        const request = real.open(name, version);
        const seen: Record<string, ((event: Event) => void) | null> = {};
        for (const type of ['success', 'error', 'upgradeneeded', 'blocked']) {
          (request as unknown as Record<string, unknown>)[`on${type}`] = (event: Event) => seen[type]?.(event);
        }
        return {
          get result() {
            return hide(request.result);
          },
          get error() {
            return request.error;
          },
          get transaction() {
            return request.transaction;
          },
          set onsuccess(f: (event: Event) => void) {
            seen.success = f;
          },
          set onerror(f: (event: Event) => void) {
            seen.error = f;
          },
          set onupgradeneeded(f: (event: Event) => void) {
            seen.upgradeneeded = f;
          },
          set onblocked(f: (event: Event) => void) {
            seen.blocked = f;
          },
        };
      },
      deleteDatabase: (name: string) => real.deleteDatabase(name),
    } as unknown as IDBFactory;

    await expect(openLocalShopDb(factory)).rejects.toThrow(
      'Local shop database could not initialize (missing: credits, staff)',
    );
  });

  it('has no database to open in a web view without IndexedDB', async () => {
    const adapter = createIndexedDbAdapter({ indexedDB: null });
    await expect(adapter.ready).rejects.toThrow('No IndexedDB');
    await expect(adapter.getMeta('o')).rejects.toThrow('No IndexedDB');
  });
});

describe('IndexedDB failures reach the caller', () => {
  it('rejects a write whose request fails with the request error, storing none of its rows', async () => {
    const adapter = createIndexedDbAdapter({ indexedDB: new IDBFactory() });
    const rows = [
      { id: 'ok', orgId: 'o', data: {} },
      { id: undefined as unknown as string, orgId: 'o', data: {} },
    ];
    await expect(adapter.putAll('sales', rows)).rejects.toMatchObject({ name: 'DataError' });
    expect(await adapter.getById('sales', 'ok')).toBeNull();
  });

  it('rejects with the reason thrown inside a read-modify-write and leaves the record as it was', async () => {
    const adapter = createIndexedDbAdapter({ indexedDB: new IDBFactory() });
    await adapter.setMeta({ orgId: 'o', cursor: null, lastSyncAt: null, lastError: null, billSeq: 4, fiscalYear: '24-25', windowDays: 3650 });
    const failure = new Error('counter could not be raised');
    await expect(
      adapter.updateMeta('o', () => {
        throw failure;
      }),
    ).rejects.toBe(failure);
    expect((await adapter.getMeta('o'))?.billSeq).toBe(4);
  });

  it('opens a fresh connection after another page deleted the database', async () => {
    const factory = new IDBFactory();
    const adapter = createIndexedDbAdapter({ indexedDB: factory });
    await adapter.putOne('sales', { id: 's1', orgId: 'o', data: {} });
    await new Promise<void>((resolve, reject) => {
      const request = factory.deleteDatabase(LOCAL_SHOP_DB_NAME);
      request.onsuccess = () => resolve();
      request.onerror = () => reject(request.error);
    });
    expect(await adapter.getById('sales', 's1')).toBeNull();
    await adapter.putOne('sales', { id: 's2', orgId: 'o', data: { again: true } });
    expect(await adapter.getAll('sales', 'o')).toEqual([{ again: true }]);
  });
});
