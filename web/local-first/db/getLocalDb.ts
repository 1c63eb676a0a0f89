import { createDesktopStoreAdapter } from './desktopStoreAdapter';
import type { LocalDbAdapter } from './localDbAdapter';
import { pageBrowserLocalDb } from './pageBrowserLocalDb';

type Operation = Exclude<keyof LocalDbAdapter, 'name' | 'ready'>;

const OPERATIONS: readonly Operation[] = [
  'getMeta',
  'setMeta',
  'updateMeta',
  'putAll',
  'getAll',
  'getById',
  'putOne',
  'enqueue',
  'pendingOutbox',
  'listOutbox',
  'outboxSummary',
  'markOutbox',
  'recoverStuckSyncing',
  'resetOutboxForRetry',
  'dismissOutbox',
  'pendingCount',
  'writeBatch',
];

/**
 * An adapter that forwards every operation to the one `choose` settles on: inside the
 * desktop shell the desktop store adapter, elsewhere (or when creating it fails) the
 * browser-side adapter.
 */
export function createLocalDbFacade(choose: () => LocalDbAdapter | Promise<LocalDbAdapter>): LocalDbAdapter {
  const real = Promise.resolve()
    .then(choose)
    .catch(() => pageBrowserLocalDb());
  const facade: Record<string, unknown> = { name: 'indexeddb', ready: real.then(() => undefined) };
  for (const operation of OPERATIONS) {
    facade[operation] = async (...args: unknown[]) => {
      const db = await real;
      return (db[operation] as (...a: unknown[]) => unknown).apply(db, args);
    };
  }
  return facade as unknown as LocalDbAdapter;
}

let pageLocalDb: LocalDbAdapter | null = null;

/** The page's one adapter, created on first use. */
export function getLocalDb(): LocalDbAdapter {
  pageLocalDb ??= createLocalDbFacade(() => createDesktopStoreAdapter());
  return pageLocalDb;
}
