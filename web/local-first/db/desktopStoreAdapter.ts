import { DESKTOP_COMMAND_TIMEOUT_MS, desktopInvoke, getDesktopInvoke } from '@/foundation/shell/desktopInvoke';
import { currentShellEnvironment, type ShellEnvironment } from '@/foundation/shell/shellEnvironment';
import { SHELL_CONSTANTS } from '@/foundation/shell/shellConstants.generated';
import { DISMISSED_ON_DEVICE_TEXT, type OutboxRow, type OutboxStatus } from '../outbox/outboxRow';
import { exportIndexedOrg } from './exportIndexedOrg';
import { importIndexedOrg } from './importIndexedOrg';
import { readSnapshotDocument } from './orgSnapshot';
import type { BrowserLocalDb, LocalDbAdapter, SyncMetaChange, WrapperRow } from './localDbAdapter';
import { clearLocalDbError, reportLocalDbError } from './localDbHealth';
import type { LocalStoreName } from './localStores';
import { pageBrowserLocalDb } from './pageBrowserLocalDb';
import { decodeStoredSnapshotText } from './snapshotBase64';
import { encodeSnapshotBase64 } from './snapshotEncoding';
import type { SyncMeta } from './syncMeta';

/** Quiet time after the last write before an organisation's snapshot is saved. */
export const SNAPSHOT_SAVE_DELAY_MS = 2_500;

export const LOAD_FAILED_TEXT =
  'Could not load encrypted shop data from this PC. Billing may be unavailable until you sign in online.';
export const SAVE_FAILED_TEXT = 'Could not save shop data to this PC.';

/**
 * The page function the shell calls (and waits for, a bounded while) before it closes the
 * window: it saves every pending snapshot at once and settles when all saves have finished.
 */
export const SHOP_SNAPSHOT_FLUSH_GLOBAL = SHELL_CONSTANTS.flushShopSnapshotsFunction;

export interface DesktopStoreAdapterOptions {
  /** Where the shell bridge is looked up; the current page by default. */
  env?: ShellEnvironment;
  /** The browser-side database that stays the working copy. */
  browser?: BrowserLocalDb;
  /** The page whose hiding or unloading flushes pending saves, and which gets the flush function. */
  page?: { document?: Document | null; window?: Window | null };
  saveDelayMs?: number;
}

/** The stored copy was read but is not a snapshot this page can decode. */
class DamagedCopyError extends Error {}

/** The shell's own words for a copy it read and found tampered with or not its own. */
const DAMAGED_COPY_TEXTS = ['Shop data on this PC was modified or corrupted', 'Shop database is not a Kalvendrix encrypted snapshot'];

function isDamagedCopy(error: unknown): boolean {
  if (error instanceof DamagedCopyError) return true;
  const message = messageOf(error);
  return DAMAGED_COPY_TEXTS.some((text) => message.startsWith(text));
}

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'string') return error;
  return '';
}

function defaultPage(): { document: Document | null; window: Window | null } {
  return {
    document: typeof document === 'undefined' ? null : document,
    window: typeof window === 'undefined' ? null : window,
  };
}

/**
 * The adapter of pages inside the desktop shell. The browser-side database stays the working
 * copy; each organisation is mirrored into the shell's protected store:
 *
 * - The first use of an organisation reads its stored snapshot (`load_shop_db`) and merges it
 *   in, once per page; every caller of that organisation waits for this one load, so nothing
 *   is written or saved before the stored copy was read. A copy this database saved itself
 *   is already in it and is not merged again; a save finding the database created anew since
 *   the load reads the stored copy again first.
 * - Every write schedules a save 2,500 ms after the organisation's last write; saves of one
 *   organisation run one after the other, each sending the whole snapshot (`save_shop_db`).
 *   Hiding or unloading the page saves at once.
 * - A stored copy that cannot be read (the shell refuses it, or it does not decode) is
 *   reported once on the health channel and does not stop the organisation: reads and writes
 *   go on against the browser-side copy. Its saves are held back, so the unreadable copy is
 *   not silently replaced, until the stored copy reads again (tried before each held save)
 *   and is merged in. Only a copy that was read and found damaged may instead be replaced
 *   once a full catalogue pull completes (the organisation's catalogue mark is cleared so the
 *   next synchronisation makes one). The close-time flush waits for writes in flight first.
 *
 * Outside the desktop shell (no bridge) it is the browser-side adapter itself.
 */
export function createDesktopStoreAdapter(options: DesktopStoreAdapterOptions = {}): LocalDbAdapter {
  const env = options.env ?? currentShellEnvironment();
  const browser = options.browser ?? pageBrowserLocalDb();
  if (!getDesktopInvoke(env)) return browser;

  const page = options.page ?? defaultPage();
  const saveDelayMs = options.saveDelayMs ?? SNAPSHOT_SAVE_DELAY_MS;
  const invoke = <T>(command: string, args: Record<string, unknown>) =>
    desktopInvoke<T>(command, args, DESKTOP_COMMAND_TIMEOUT_MS.default, env);

  const loads = new Map<string, Promise<void>>();
  const timers = new Map<string, ReturnType<typeof setTimeout>>();
  const saves = new Map<string, Promise<void>>();
  /** Organisations whose stored copy could not be read: saves held back. */
  const unreadable = new Set<string>();
  /**
   * Of those, the ones whose copy was read and found damaged (the shell says it was modified
   * or corrupted, or it does not decode): only such a copy may be replaced after a full
   * catalogue pull. A copy that could not be read at all (a locked key, a failing disk) may
   * hold bills this database never saw, and is replaced only once it has been read and merged.
   */
  const damaged = new Set<string>();
  /** Writes started and not yet stored: the close-time flush waits for them. */
  const inFlight = new Set<Promise<unknown>>();
  const reportedUnreadable = new Set<string>();
  /** Organisations whose hold ended: their next good save clears the shown failure. */
  const recovered = new Set<string>();
  /** Organisations whose stored-copy mark this page has written. */
  const marked = new Set<string>();
  let listening = false;

  /** The stored snapshot's text, or null when nothing is stored. Rejects when it cannot be read. */
  const readStoredSnapshot = async (orgId: string): Promise<string | null> => {
    const answer = await invoke<unknown>('load_shop_db', { orgId });
    if (answer === null || answer === undefined || answer === '') return null;
    try {
      if (typeof answer !== 'string') throw new Error(LOAD_FAILED_TEXT);
      return decodeStoredSnapshotText(answer);
    } catch (error) {
      throw new DamagedCopyError(messageOf(error) || LOAD_FAILED_TEXT);
    }
  };

  const holdUnreadable = async (orgId: string, error: unknown): Promise<void> => {
    unreadable.add(orgId);
    if (isDamagedCopy(error)) damaged.add(orgId);
    else damaged.delete(orgId);
    if (!reportedUnreadable.has(orgId)) {
      reportedUnreadable.add(orgId);
      reportLocalDbError(orgId, messageOf(error) || LOAD_FAILED_TEXT);
    }
    await browser.updateMeta(orgId, (meta) => (meta?.catalogSynced ? { ...meta, catalogSynced: false } : null));
  };

  /**
   * A private record beside the organisation's meta: up to which export time the stored copy
   * is already contained in this browser-side database (it saved that copy, or merged it in).
   * It never travels in a snapshot, and it disappears with the database, so a wiped or
   * re-created database always merges the stored copy again.
   */
  const markId = (orgId: string) => `:stored-copy:${orgId}`;
  const readMark = async (orgId: string): Promise<number | null> => {
    const mark = await browser.getById<{ coveredUpTo?: unknown }>('meta', markId(orgId));
    return typeof mark?.coveredUpTo === 'number' ? mark.coveredUpTo : null;
  };
  const writeMark = async (orgId: string, coveredUpTo: number): Promise<void> => {
    await browser.putOne('meta', { id: markId(orgId), orgId: markId(orgId), data: { coveredUpTo } });
    marked.add(orgId);
  };

  /**
   * Merges the stored copy in, unless this database saved or merged that very copy (or a
   * later one) before: records only grow and every newer record wins the merge, so merging
   * it again would change nothing and only cost time on a large shop.
   */
  const mergeStoredCopy = async (orgId: string, text: string | null): Promise<void> => {
    const mark = await readMark(orgId);
    const doc = text === null ? null : readSnapshotDocument(text);
    if (!doc) {
      await writeMark(orgId, mark ?? 0);
      return;
    }
    const exportedAt = typeof doc.exportedAt === 'string' ? Date.parse(doc.exportedAt) : Number.NaN;
    const contained = mark !== null && !Number.isNaN(exportedAt) && exportedAt <= mark;
    if (!contained) await importIndexedOrg(doc, browser);
    await writeMark(orgId, Number.isNaN(exportedAt) ? (mark ?? 0) : Math.max(exportedAt, mark ?? 0));
  };

  const loadOrg = async (orgId: string): Promise<void> => {
    let text: string | null;
    try {
      text = await readStoredSnapshot(orgId);
    } catch (error) {
      await holdUnreadable(orgId, error);
      return;
    }
    await mergeStoredCopy(orgId, text);
  };

  const ensureLoaded = (orgId: string): Promise<void> => {
    const started = loads.get(orgId);
    if (started) return started;
    const task = loadOrg(orgId).catch((error: unknown) => {
      // The browser-side database itself failed: forget the load so the next use tries again.
      if (loads.get(orgId) === task) loads.delete(orgId);
      reportLocalDbError(orgId, messageOf(error) || LOAD_FAILED_TEXT);
      throw error;
    });
    loads.set(orgId, task);
    return task;
  };

  const ensureAllLoaded = async (): Promise<void> => {
    const answer = await invoke<unknown>('list_shop_orgs', {});
    const orgs = Array.isArray(answer) ? answer.filter((id): id is string => typeof id === 'string') : [];
    await Promise.all(orgs.map(ensureLoaded));
  };

  const loadsStarted = async (): Promise<void> => {
    await Promise.allSettled([...loads.values()]);
  };

  /** Before a held save: has the stored copy become readable? */
  const retryHeldLoad = async (orgId: string): Promise<boolean> => {
    let text: string | null;
    try {
      text = await readStoredSnapshot(orgId);
    } catch {
      return false;
    }
    await mergeStoredCopy(orgId, text);
    unreadable.delete(orgId);
    damaged.delete(orgId);
    recovered.add(orgId);
    return true;
  };

  const runSave = async (orgId: string): Promise<void> => {
    try {
      await ensureLoaded(orgId);
      if (unreadable.has(orgId)) {
        if (!(await retryHeldLoad(orgId))) return;
      } else if (marked.has(orgId) && (await readMark(orgId)) === null) {
        // The browser-side database was created anew since this page read the stored copy
        // (another page repaired it): read the copy again before it can be overwritten.
        loads.delete(orgId);
        marked.delete(orgId);
        await ensureLoaded(orgId);
        if (unreadable.has(orgId)) return;
      }
      const snapshot = await exportIndexedOrg(orgId, browser);
      const dataBase64 = await encodeSnapshotBase64(snapshot);
      const answer = await invoke<unknown>('save_shop_db', { orgId, dataBase64 });
      if (answer === null || answer === undefined) {
        reportLocalDbError(orgId, SAVE_FAILED_TEXT);
        return;
      }
      await writeMark(orgId, Date.parse(snapshot.exportedAt));
      if (recovered.delete(orgId)) clearLocalDbError(orgId);
    } catch (error) {
      reportLocalDbError(orgId, messageOf(error) || SAVE_FAILED_TEXT);
    }
  };

  /** Chained behind the organisation's previous save; never rejects (failures go to the health channel). */
  const save = (orgId: string): Promise<void> => {
    const previous = saves.get(orgId) ?? Promise.resolve();
    const task = previous.then(() => runSave(orgId));
    saves.set(orgId, task);
    return task;
  };

  const flush = async (): Promise<void> => {
    for (const orgId of [...timers.keys()]) {
      const timer = timers.get(orgId);
      if (timer === undefined) continue;
      clearTimeout(timer);
      timers.delete(orgId);
      await save(orgId);
    }
  };

  const flushAndSettle = async (): Promise<void> => {
    // A write the user was just told is saved may still be on its way into the database.
    while (inFlight.size > 0) await Promise.allSettled([...inFlight]);
    await flush();
    await Promise.all([...saves.values()]);
  };

  const listen = (): void => {
    if (listening) return;
    listening = true;
    const doc = page.document;
    doc?.addEventListener('visibilitychange', () => {
      if (doc.visibilityState === 'hidden') void flush();
    });
    page.window?.addEventListener('pagehide', () => void flush());
  };

  const scheduleSave = (orgId: string): void => {
    listen();
    const pending = timers.get(orgId);
    if (pending !== undefined) clearTimeout(pending);
    timers.set(
      orgId,
      setTimeout(() => {
        timers.delete(orgId);
        void save(orgId);
      }, saveDelayMs),
    );
  };

  const track = <T>(work: Promise<T>): Promise<T> => {
    inFlight.add(work);
    const done = () => inFlight.delete(work);
    work.then(done, done);
    return work;
  };

  const writeMeta = (orgId: string, change: SyncMetaChange): Promise<SyncMeta | null> => track(writeMetaNow(orgId, change));

  const writeMetaNow = async (orgId: string, change: SyncMetaChange): Promise<SyncMeta | null> => {
    await ensureLoaded(orgId);
    let catalogWasSynced = false;
    let wrote = false;
    const stored = await browser.updateMeta(orgId, (current) => {
      catalogWasSynced = current?.catalogSynced === true;
      const next = change(current);
      wrote = next !== null;
      return next;
    });
    if (!wrote) return stored;
    if (damaged.has(orgId) && stored?.catalogSynced === true && !catalogWasSynced) {
      // A full catalogue pull has just completed: the next save may replace the damaged copy.
      unreadable.delete(orgId);
      damaged.delete(orgId);
      recovered.add(orgId);
    }
    scheduleSave(orgId);
    return stored;
  };

  const markOutbox = (id: string, status: OutboxStatus, lastError?: string | null, attempts?: number) =>
    track(markOutboxNow(id, status, lastError, attempts));

  const markOutboxNow = async (id: string, status: OutboxStatus, lastError?: string | null, attempts?: number) => {
    if (loads.size === 0) await ensureAllLoaded();
    let row = await browser.getById<OutboxRow>('outbox', id);
    if (!row) {
      await ensureAllLoaded();
      row = await browser.getById<OutboxRow>('outbox', id);
    }
    if (!row) return;
    await ensureLoaded(row.orgId);
    await browser.markOutbox(id, status, lastError, attempts);
    scheduleSave(row.orgId);
  };

  const writeRows = (orgId: string, write: () => Promise<void>): Promise<void> =>
    track(
      (async () => {
        await ensureLoaded(orgId);
        await write();
        scheduleSave(orgId);
      })(),
    );

  const adapter: LocalDbAdapter = {
    name: 'desktop-sql',
    ready: browser.ready,
    async getMeta(orgId) {
      await ensureLoaded(orgId);
      return browser.getMeta(orgId);
    },
    async setMeta(meta) {
      await writeMeta(meta.orgId, () => meta);
    },
    updateMeta: writeMeta,
    async putAll(store: LocalStoreName, rows: readonly WrapperRow[]) {
      const [first] = rows;
      if (!first) return;
      await writeRows(first.orgId, () => browser.putAll(store, rows));
    },
    async getAll<T>(store: LocalStoreName, orgId: string) {
      await ensureLoaded(orgId);
      return browser.getAll<T>(store, orgId);
    },
    async getById<T>(store: LocalStoreName, id: string) {
      if (loads.size === 0) await ensureAllLoaded();
      else await loadsStarted();
      return browser.getById<T>(store, id);
    },
    putOne: (store, row) => writeRows(row.orgId, () => browser.putOne(store, row)),
    enqueue: (row) => writeRows(row.orgId, () => browser.enqueue(row)),
    async pendingOutbox(orgId) {
      await ensureLoaded(orgId);
      return browser.pendingOutbox(orgId);
    },
    listOutbox: (orgId) => browser.listOutbox(orgId),
    outboxSummary: (orgId) => browser.outboxSummary(orgId),
    markOutbox,
    async recoverStuckSyncing(orgId) {
      await ensureLoaded(orgId);
      const recoveredRows = await browser.recoverStuckSyncing(orgId);
      if (recoveredRows > 0) scheduleSave(orgId);
      return recoveredRows;
    },
    resetOutboxForRetry: (id) => browser.resetOutboxForRetry(id),
    dismissOutbox: (id) => markOutbox(id, 'DISMISSED', DISMISSED_ON_DEVICE_TEXT),
    async pendingCount(orgId) {
      await ensureLoaded(orgId);
      return browser.pendingCount(orgId);
    },
    writeBatch: (orgId, reads, build) => writeRows(orgId, () => browser.writeBatch(orgId, reads, build)),
  };

  if (page.window) {
    Object.defineProperty(page.window, SHOP_SNAPSHOT_FLUSH_GLOBAL, {
      value: flushAndSettle,
      configurable: true,
      writable: true,
      enumerable: false,
    });
  }
  return adapter;
}
