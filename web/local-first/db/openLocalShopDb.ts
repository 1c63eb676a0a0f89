import { requestError } from './idbTransaction';
import { LOCAL_SHOP_DB_NAME, LOCAL_SHOP_DB_VERSION, LOCAL_STORE_NAMES, ORG_INDEX_NAME } from './localStores';

export const NO_INDEXED_DB_TEXT = 'No IndexedDB';

export function missingStoresText(missing: readonly string[]): string {
  return `Local shop database could not initialize (missing: ${missing.join(', ')})`;
}

function missingStores(db: IDBDatabase): string[] {
  return LOCAL_STORE_NAMES.filter((name) => !db.objectStoreNames.contains(name));
}

function openAtVersion(factory: IDBFactory): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    let request: IDBOpenDBRequest;
    try {
      request = factory.open(LOCAL_SHOP_DB_NAME, LOCAL_SHOP_DB_VERSION);
    } catch (error) {
      reject(error);
      return;
    }
    request.onupgradeneeded = () => {
      const db = request.result;
      const upgrade = request.transaction;
      for (const name of LOCAL_STORE_NAMES) {
        const store = db.objectStoreNames.contains(name)
          ? upgrade?.objectStore(name)
          : db.createObjectStore(name, { keyPath: 'id' });
        if (store && !store.indexNames.contains(ORG_INDEX_NAME)) {
          store.createIndex(ORG_INDEX_NAME, ORG_INDEX_NAME, { unique: false });
        }
      }
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(requestError(request, 'Local shop database could not be opened'));
  });
}

function deleteDatabase(factory: IDBFactory): Promise<void> {
  return new Promise((resolve, reject) => {
    let request: IDBOpenDBRequest;
    try {
      request = factory.deleteDatabase(LOCAL_SHOP_DB_NAME);
    } catch (error) {
      reject(error);
      return;
    }
    request.onsuccess = () => resolve();
    // Another page still holds the old database: the deletion is queued behind it, and the
    // open that follows waits in the same queue, so this counts as done.
    request.onblocked = () => resolve();
    request.onerror = () => reject(requestError(request, 'Local shop database could not be deleted'));
  });
}

/**
 * Opens the database at version 2 with all twelve stores. A database that already has
 * version 2 but lacks a store cannot be upgraded in place, so it is deleted and created
 * again; when stores are still missing after that, the failure names them.
 */
export async function openLocalShopDb(factory: IDBFactory | null | undefined): Promise<IDBDatabase> {
  if (!factory) throw new Error(NO_INDEXED_DB_TEXT);
  const first = await openAtVersion(factory);
  if (missingStores(first).length === 0) return first;
  first.close();
  await deleteDatabase(factory);
  const second = await openAtVersion(factory);
  const missing = missingStores(second);
  if (missing.length === 0) return second;
  second.close();
  throw new Error(missingStoresText(missing));
}
