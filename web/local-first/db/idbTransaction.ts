/**
 * Promise wrappers for IndexedDB. A transaction's promise resolves only when the transaction
 * has completed (its writes are committed) and rejects with the reason whenever it does not:
 * the failed request's error, the transaction's own error, the exception thrown by our own
 * callback, or a plain sentence for an abort that carries no error.
 */

export const TRANSACTION_ABORTED_TEXT = 'Local shop database transaction was aborted';

/** Wraps a request callback so that an exception inside it aborts the transaction with that reason. */
export type Guard = <A extends unknown[]>(callback: (...args: A) => void) => (...args: A) => void;

/**
 * Runs `body` inside one transaction on one store. `body` issues its requests (their success
 * callbacks wrapped with `guard`) and answers a function that reads the result once the
 * transaction has completed.
 */
export function runTransaction<T>(
  db: IDBDatabase,
  storeName: string,
  mode: IDBTransactionMode,
  body: (store: IDBObjectStore, guard: Guard) => () => T,
): Promise<T> {
  return runStoresTransaction(db, [storeName], mode, (storeOf, guard) => body(storeOf(storeName), guard));
}

/**
 * Runs `body` inside one transaction over several stores: every write it makes is committed
 * together or, when any request or callback fails, none is.
 */
export function runStoresTransaction<T>(
  db: IDBDatabase,
  storeNames: readonly string[],
  mode: IDBTransactionMode,
  body: (storeOf: (name: string) => IDBObjectStore, guard: Guard) => () => T,
  options?: IDBTransactionOptions,
): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    let failure: unknown;
    let failed = false;
    let transaction: IDBTransaction;
    try {
      transaction = options ? db.transaction([...storeNames], mode, options) : db.transaction([...storeNames], mode);
    } catch (error) {
      reject(error);
      return;
    }
    const abortWith = (error: unknown): void => {
      if (!failed) {
        failed = true;
        failure = error;
      }
      try {
        transaction.abort();
      } catch {
        // Already finished: the abort or error handler below still answers.
      }
    };
    const guard: Guard =
      (callback) =>
      (...args) => {
        try {
          callback(...args);
        } catch (error) {
          abortWith(error);
        }
      };

    let read: (() => T) | undefined;
    transaction.oncomplete = () => {
      try {
        resolve((read as () => T)());
      } catch (error) {
        reject(error);
      }
    };
    transaction.onabort = () => {
      reject(failed ? failure : (transaction.error ?? new Error(TRANSACTION_ABORTED_TEXT)));
    };
    // A failed request aborts the transaction; the abort handler answers with its error.
    transaction.onerror = () => undefined;
    try {
      read = body((name) => transaction.objectStore(name), guard);
    } catch (error) {
      abortWith(error);
    }
  });
}

/** A request outside a transaction (open, delete), settled by its own events. */
export function requestError(request: IDBRequest, fallback: string): unknown {
  try {
    return request.error ?? new Error(fallback);
  } catch (error) {
    return error;
  }
}
