import { createIndexedDbAdapter } from './indexedDbAdapter';
import type { BrowserLocalDb } from './localDbAdapter';

let pageDb: BrowserLocalDb | null = null;

/** The page's one browser-side database adapter, shared by every adapter, export and import. */
export function pageBrowserLocalDb(): BrowserLocalDb {
  pageDb ??= createIndexedDbAdapter();
  return pageDb;
}
