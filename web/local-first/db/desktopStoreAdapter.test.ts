// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { shellEnvironmentFor } from '@/foundation/shell/shellEnvironment';
import type { OutboxRow } from '../outbox/outboxRow';
import {
  createDesktopStoreAdapter,
  LOAD_FAILED_TEXT,
  SAVE_FAILED_TEXT,
  SHOP_SNAPSHOT_FLUSH_GLOBAL,
} from './desktopStoreAdapter';
import { FakeShopShell } from './fakeShopShell.testkit';
import type { BrowserLocalDb, LocalDbAdapter } from './localDbAdapter';
import { getLocalDbHealth, subscribeLocalDbErrors, type LocalDbErrorDetail } from './localDbHealth';
import { createMemoryLocalDb } from './memoryLocalDb';
import { newSyncMeta } from './syncMeta';
import { utf8ToBase64 } from './snapshotBase64';

const ORG = 'org-a';
const CORRUPTED =
  'Shop data on this PC was modified or corrupted. Sign in online and use Repair full catalog from cloud. (tag mismatch)';

const sale = (id: string, data: Record<string, unknown> = {}) => ({ id, orgId: ORG, data: { id, ...data } });

function storedSnapshot(fields: Record<string, unknown> = {}) {
  return {
    version: 1,
    orgId: ORG,
    exportedAt: '2025-01-01T00:00:00.000Z',
    meta: null,
    outbox: [],
    kv: {},
    ...fields,
  };
}

interface Setup {
  shell: FakeShopShell;
  browser: BrowserLocalDb;
  db: LocalDbAdapter;
  doc: EventTarget & { visibilityState: string };
  win: EventTarget & Record<string, unknown>;
  errors: LocalDbErrorDetail[];
}

let unsubscribe: () => void = () => undefined;

function setup(prepare: (shell: FakeShopShell) => void = () => undefined): Setup {
  const shell = new FakeShopShell();
  prepare(shell);
  const browser = createMemoryLocalDb();
  const doc = Object.assign(new EventTarget(), { visibilityState: 'visible' });
  const win = new EventTarget() as EventTarget & Record<string, unknown>;
  const db = createDesktopStoreAdapter({
    env: shell.env,
    browser,
    page: { document: doc as unknown as Document, window: win as unknown as Window },
  });
  const errors: LocalDbErrorDetail[] = [];
  unsubscribe = subscribeLocalDbErrors((detail) => errors.push(detail));
  return { shell, browser, db, doc, win, errors };
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
  vi.setSystemTime(new Date('2025-02-01T10:00:00Z'));
});

afterEach(() => {
  unsubscribe();
  vi.useRealTimers();
});

describe('desktop store adapter: loading', () => {
  it('reads the stored snapshot once, before the first write, and merges it in', async () => {
    const { shell, db } = setup((s) =>
      s.storeSnapshot(
        storedSnapshot({ meta: { ...newSyncMeta(ORG, '24-25'), billSeq: 40 }, kv: { sales: [sale('stored')] } }),
      ),
    );

    await Promise.all([db.putOne('sales', sale('new')), db.getAll('sales', ORG), db.getMeta(ORG), db.pendingCount(ORG)]);
    expect(shell.calls.map((c) => c.cmd)).toEqual(['load_shop_db']);
    expect(shell.calls[0]?.args).toEqual({ orgId: ORG });

    await vi.advanceTimersByTimeAsync(2_500);
    expect(shell.calls.map((c) => c.cmd)).toEqual(['load_shop_db', 'save_shop_db']);
    const saved = shell.savedSnapshot(ORG) as { meta: { billSeq: number }; kv: { sales: { id: string }[] } };
    expect(saved.meta.billSeq).toBe(40);
    expect(saved.kv.sales.map((s) => s.id).sort()).toEqual(['new', 'stored']);
  });

  it.each([
    ['nothing stored (null)', null, ['mine']],
    ['JSON text with blanks before it', `  \n${JSON.stringify(storedSnapshot({ kv: { sales: [sale('json')] } }))}`, ['json', 'mine']],
    ['Base64 of the snapshot', utf8ToBase64(JSON.stringify(storedSnapshot({ kv: { sales: [sale('b64')] } }))), ['b64', 'mine']],
  ])('takes a load answer of %s', async (_what, answer, expected) => {
    const { shell, browser, db } = setup((s) => s.loadAnswers.set(ORG, answer));
    await browser.putOne('sales', sale('mine'));
    const sales = await db.getAll<{ id: string }>('sales', ORG);
    expect(sales.map((s) => s.id).sort()).toEqual(expected);
    expect(shell.callsOf('load_shop_db')).toHaveLength(1);
  });

  it('forgets a load whose merge failed in the browser-side database, reports it and tries again on the next use', async () => {
    const { shell, browser, db, errors } = setup((s) => s.storeSnapshot(storedSnapshot({ kv: { sales: [sale('stored')] } })));
    const merge = browser.mergeRecords.bind(browser);
    browser.mergeRecords = vi.fn().mockRejectedValueOnce(new Error('QuotaExceededError')).mockImplementation(merge);

    await expect(db.getAll('sales', ORG)).rejects.toThrow('QuotaExceededError');
    expect(errors).toEqual([{ orgId: ORG, message: 'QuotaExceededError' }]);
    expect(await db.getAll('sales', ORG)).toEqual([{ id: 'stored' }]);
    expect(shell.callsOf('load_shop_db')).toHaveLength(2);
  });

  it('loads every stored organisation before an identifier-only read, and only waits afterwards', async () => {
    const row: OutboxRow = {
      id: 'row-1',
      orgId: 'org-b',
      kind: 'sale.create',
      payload: {},
      status: 'PENDING',
      createdAt: '2025-01-01T00:00:00.000Z',
      attempts: 0,
    };
    const { shell, db } = setup((s) => {
      s.storeSnapshot(storedSnapshot());
      s.storeSnapshot(storedSnapshot({ orgId: 'org-b', outbox: [row] }));
    });
    expect(await db.getById('outbox', 'row-1')).toEqual(row);
    expect(await db.getById('sales', 'nothing')).toBeNull();
    expect(shell.calls.map((c) => c.cmd).sort()).toEqual(['list_shop_orgs', 'load_shop_db', 'load_shop_db']);
  });

  it('looks for an outbox row in every stored organisation before marking it, and saves its organisation', async () => {
    const row: OutboxRow = {
      id: 'row-1',
      orgId: 'org-b',
      kind: 'sale.create',
      payload: {},
      status: 'SYNCING',
      createdAt: '2025-02-01T09:59:00.000Z',
      attempts: 1,
    };
    const { shell, db } = setup((s) => s.storeSnapshot(storedSnapshot({ orgId: 'org-b', outbox: [row] })));
    await db.getMeta(ORG);

    await db.markOutbox('row-1', 'DONE');
    expect(await db.getById('outbox', 'row-1')).toMatchObject({ status: 'DONE', attempts: 1 });
    await db.markOutbox('nowhere', 'DONE');
    await vi.advanceTimersByTimeAsync(2_500);
    expect(shell.callsOf('save_shop_db').map((c) => c.args.orgId)).toEqual(['org-b']);
  });

  it('is the browser-side adapter itself outside the desktop shell', () => {
    const browser = createMemoryLocalDb();
    const env = shellEnvironmentFor('https://shop.example/dashboard/', { globals: {} });
    expect(createDesktopStoreAdapter({ env, browser })).toBe(browser);
  });
});

describe('desktop store adapter: saving', () => {
  it('saves once, 2,500 ms after the last of a burst of writes, with every write in it', async () => {
    const { shell, db } = setup();
    for (let i = 0; i < 10; i += 1) {
      await db.putOne('sales', sale(`s${i}`));
      await vi.advanceTimersByTimeAsync(200);
    }
    await vi.advanceTimersByTimeAsync(2_299);
    expect(shell.callsOf('save_shop_db')).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(shell.callsOf('save_shop_db')).toHaveLength(1);
    const saved = shell.savedSnapshot(ORG) as { kv: { sales: unknown[] } };
    expect(saved.kv.sales).toHaveLength(10);
    expect(Object.keys(saved)).toEqual(['version', 'orgId', 'exportedAt', 'meta', 'outbox', 'kv']);
  });

  it.each([
    ['the document becomes hidden', (s: Setup) => {
      s.doc.visibilityState = 'hidden';
      s.doc.dispatchEvent(new Event('visibilitychange'));
    }],
    ['the page is unloaded', (s: Setup) => s.win.dispatchEvent(new Event('pagehide'))],
  ])('saves at once when %s', async (_what, leave) => {
    const s = setup();
    await s.db.enqueue({
      id: 'r1',
      orgId: ORG,
      kind: 'stock.adjust',
      payload: {},
      status: 'PENDING',
      createdAt: new Date().toISOString(),
      attempts: 0,
    });
    leave(s);
    await vi.advanceTimersByTimeAsync(0);
    expect(s.shell.callsOf('save_shop_db')).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(s.shell.callsOf('save_shop_db')).toHaveLength(1);
  });

  it('saves a batch write with its records and outbox row, after reading the stored copy first', async () => {
    const { shell, db } = setup((s) => s.storeSnapshot(storedSnapshot({ kv: { sales: [sale('stored')] } })));
    await db.writeBatch(ORG, [{ store: 'sales', id: 'stored' }], (current) => {
      expect(current).toEqual([{ id: 'stored' }]);
      return {
        rows: [{ store: 'sales', row: sale('batched') }],
        outbox: [{ id: 'batched', orgId: ORG, kind: 'sale.create', payload: {}, status: 'PENDING', createdAt: new Date().toISOString(), attempts: 0 }],
      };
    });
    await vi.advanceTimersByTimeAsync(2_500);
    const saved = shell.savedSnapshot(ORG) as { kv: { sales: { id: string }[] }; outbox: { id: string }[] };
    expect(saved.kv.sales.map((s) => s.id).sort()).toEqual(['batched', 'stored']);
    expect(saved.outbox.map((row) => row.id)).toEqual(['batched']);
  });

  it('runs the saves of one organisation one after the other, and a failed save does not stop the next', async () => {
    const { shell, db, errors } = setup();
    let release: () => void = () => undefined;
    shell.saveGate = () => new Promise<void>((resolve) => (release = resolve));
    shell.saveRefusals = ['database is locked'];

    await db.putOne('sales', sale('a'));
    await vi.advanceTimersByTimeAsync(2_500);
    await db.putOne('sales', sale('b'));
    await vi.advanceTimersByTimeAsync(2_500);
    expect(shell.maxSavesInFlight).toBe(1);
    expect(shell.callsOf('save_shop_db')).toHaveLength(1);

    release();
    await vi.advanceTimersByTimeAsync(0);
    expect(errors).toEqual([{ orgId: ORG, message: 'database is locked' }]);
    expect(shell.callsOf('save_shop_db')).toHaveLength(2);
    release();
    await vi.advanceTimersByTimeAsync(0);
    expect((shell.savedSnapshot(ORG) as { kv: { sales: unknown[] } }).kv.sales).toHaveLength(2);
    expect(shell.maxSavesInFlight).toBe(1);
  });

  it('reports a save the shell did not run', async () => {
    const { shell, db, errors } = setup();
    shell.nullSaves = true;
    await db.setMeta(newSyncMeta(ORG, '24-25'));
    await vi.advanceTimersByTimeAsync(2_500);
    expect(errors).toEqual([{ orgId: ORG, message: SAVE_FAILED_TEXT }]);
  });

  it('gives the shell a page function that saves everything pending and settles when the saves have finished', async () => {
    const { shell, db, win } = setup();
    let release: () => void = () => undefined;
    shell.saveGate = () => new Promise<void>((resolve) => (release = resolve));
    await db.putOne('sales', sale('a'));
    await db.putOne('sales', { ...sale('b'), orgId: 'org-b' });

    let settled = false;
    const flushing = (win[SHOP_SNAPSHOT_FLUSH_GLOBAL] as () => Promise<void>)().then(() => (settled = true));
    await vi.advanceTimersByTimeAsync(0);
    expect(shell.callsOf('save_shop_db').map((c) => c.args.orgId)).toEqual([ORG]);
    release();
    await vi.advanceTimersByTimeAsync(0);
    expect(shell.callsOf('save_shop_db').map((c) => c.args.orgId)).toEqual([ORG, 'org-b']);
    expect(settled).toBe(false);
    release();
    await flushing;
    expect(shell.stored.has('org-b')).toBe(true);
  });
});

describe('desktop store adapter: a stored copy that cannot be read', () => {
  it('is reported once and then keeps the organisation working, saving again only after a full catalogue pull', async () => {
    const { shell, browser, db, errors } = setup((s) => s.loadRefusals.set(ORG, CORRUPTED));
    await browser.setMeta({ ...newSyncMeta(ORG, '24-25'), catalogSynced: true });

    await db.putOne('sales', sale('s1'));
    expect(await db.getAll('sales', ORG)).toEqual([{ id: 's1' }]);
    await db.enqueue({
      id: 'r1',
      orgId: ORG,
      kind: 'sale.create',
      payload: {},
      status: 'PENDING',
      createdAt: new Date().toISOString(),
      attempts: 0,
    });
    await vi.advanceTimersByTimeAsync(2_500);
    expect(errors).toEqual([{ orgId: ORG, message: CORRUPTED }]);
    expect(getLocalDbHealth()).toEqual({ ok: false, message: CORRUPTED, orgId: ORG });
    expect(shell.callsOf('save_shop_db')).toHaveLength(0);
    // The next synchronisation makes a full catalogue pull.
    expect((await db.getMeta(ORG))?.catalogSynced).toBe(false);

    // A delta pull does not end the hold; a completed full catalogue pull does.
    await db.updateMeta(ORG, (meta) => (meta ? { ...meta, cursor: '2025-02-01T10:00:00Z' } : null));
    await vi.advanceTimersByTimeAsync(2_500);
    expect(shell.callsOf('save_shop_db')).toHaveLength(0);
    await db.updateMeta(ORG, (meta) => (meta ? { ...meta, catalogSynced: true } : null));
    await vi.advanceTimersByTimeAsync(2_500);

    expect(shell.callsOf('save_shop_db')).toHaveLength(1);
    const saved = shell.savedSnapshot(ORG) as { kv: { sales: unknown[] }; outbox: unknown[] };
    expect(saved.kv.sales).toHaveLength(1);
    expect(saved.outbox).toHaveLength(1);
    expect(errors).toHaveLength(1);
    expect(getLocalDbHealth().ok).toBe(true);
  });

  it('is merged in and saved over once it reads again', async () => {
    const { shell, db, errors } = setup((s) => {
      s.storeSnapshot(storedSnapshot({ kv: { sales: [sale('stored')] } }));
      s.loadRefusals.set(ORG, 'Windows DPAPI could not decrypt the shop database');
    });
    await db.putOne('sales', sale('new'));
    shell.loadRefusals.delete(ORG);
    await vi.advanceTimersByTimeAsync(2_500);

    expect(errors).toHaveLength(1);
    const saved = shell.savedSnapshot(ORG) as { kv: { sales: { id: string }[] } };
    expect(saved.kv.sales.map((s) => s.id).sort()).toEqual(['new', 'stored']);
  });

  it.each([
    ['Base64 that does not decode', '%%%not-base64%%%', 'Stored shop data is not valid Base64'],
    ['an answer that is not text', { path: 'x' }, LOAD_FAILED_TEXT],
  ])('counts %s as unreadable', async (_what, answer, message) => {
    const { shell, db, errors } = setup((s) => s.loadAnswers.set(ORG, answer));
    await db.putOne('sales', sale('s1'));
    await vi.advanceTimersByTimeAsync(2_500);
    expect(errors).toEqual([{ orgId: ORG, message }]);
    expect(shell.callsOf('save_shop_db')).toHaveLength(0);
    expect(await db.getAll('sales', ORG)).toEqual([{ id: 's1' }]);
  });
});

describe('desktop store adapter: the stored copy and this database', () => {
  it('does not merge again a stored copy that this database saved, but restores it into a wiped one', async () => {
    const first = setup();
    await first.db.putAll('inventory', [sale('i1'), sale('i2')]);
    await vi.advanceTimersByTimeAsync(2_500);
    expect(first.shell.callsOf('save_shop_db')).toHaveLength(1);

    // The next page on the same database still reads the stored copy, but has nothing to merge.
    const nextPage = createDesktopStoreAdapter({ env: first.shell.env, browser: first.browser, page: {} });
    const merge = vi.spyOn(first.browser, 'mergeRecords');
    expect(await nextPage.getAll('inventory', ORG)).toHaveLength(2);
    expect(first.shell.callsOf('load_shop_db')).toHaveLength(2);
    expect(merge).not.toHaveBeenCalled();

    const wiped = createMemoryLocalDb();
    const afterWipe = createDesktopStoreAdapter({ env: first.shell.env, browser: wiped, page: {} });
    expect(await afterWipe.getAll('inventory', ORG)).toHaveLength(2);
  });

  it('reads the stored copy again before a save when the database was created anew meanwhile', async () => {
    vi.useRealTimers();
    const { IDBFactory } = await import('fake-indexeddb');
    const { createIndexedDbAdapter } = await import('./indexedDbAdapter');
    const { LOCAL_SHOP_DB_NAME } = await import('./localStores');
    const factory = new IDBFactory();
    const shell = new FakeShopShell();
    shell.storeSnapshot(storedSnapshot({ exportedAt: new Date().toISOString(), kv: { sales: [sale('stored')] } }));
    const db = createDesktopStoreAdapter({
      env: shell.env,
      browser: createIndexedDbAdapter({ indexedDB: factory }),
      page: {},
      saveDelayMs: 5,
    });
    await db.putOne('sales', sale('x'));
    await vi.waitFor(() => expect(shell.callsOf('save_shop_db')).toHaveLength(1));

    // Another page found the database broken and re-created it empty.
    await new Promise((resolve) => (factory.deleteDatabase(LOCAL_SHOP_DB_NAME).onsuccess = resolve));
    await db.putOne('sales', sale('y'));
    await vi.waitFor(() => expect(shell.callsOf('save_shop_db')).toHaveLength(2));

    const saved = shell.savedSnapshot(ORG) as { kv: { sales: { id: string }[] } };
    expect(saved.kv.sales.map((s) => s.id).sort()).toEqual(['stored', 'x', 'y']);
    expect(shell.callsOf('load_shop_db')).toHaveLength(2);
  });
});

describe('desktop store adapter: closing and a locked key', () => {
  it('closing right after a write keeps it: the close-time flush waits for writes in flight, then saves', async () => {
    const { shell, db, win } = setup();
    const writing = db.writeBatch(ORG, [], () => ({
      rows: [{ store: 'sales', row: sale('just-saved') }],
      outbox: [{ id: 'just-saved', orgId: ORG, kind: 'sale.create', payload: {}, status: 'PENDING', createdAt: new Date().toISOString(), attempts: 0 }],
    }));
    await (win[SHOP_SNAPSHOT_FLUSH_GLOBAL] as () => Promise<void>)();
    await writing;
    const saved = shell.savedSnapshot(ORG) as { kv: { sales: { id: string }[] }; outbox: { id: string }[] };
    expect(saved.kv.sales.map((s) => s.id)).toEqual(['just-saved']);
    expect(saved.outbox.map((r) => r.id)).toEqual(['just-saved']);
  });

  it('never replaces a copy it could not read (a locked key), not even after a full catalogue pull', async () => {
    const bills = Array.from({ length: 41 }, (_, n) => sale(`bill-${n + 1}`, { _pendingSync: true }));
    const queued = bills.map((bill) => ({ id: bill.id, orgId: ORG, kind: 'sale.create', payload: {}, status: 'PENDING', createdAt: '2025-01-31T10:00:00.000Z', attempts: 0 }));
    const { shell, db, errors } = setup((s) => {
      s.storeSnapshot(storedSnapshot({ meta: { ...newSyncMeta(ORG, '24-25'), billSeq: 41 }, outbox: queued, kv: { sales: bills } }));
      s.loadRefusals.set(ORG, 'The keyring is locked');
    });
    // The web view's own data is gone; the catalogue is pulled again from the cloud.
    await db.putAll('inventory', [sale('i1')]);
    await db.updateMeta(ORG, () => ({ ...newSyncMeta(ORG, '24-25'), catalogSynced: true }));
    await vi.advanceTimersByTimeAsync(2_500);
    expect(errors).toEqual([{ orgId: ORG, message: 'The keyring is locked' }]);
    expect(shell.callsOf('save_shop_db')).toHaveLength(0);

    // The key is unlocked: the next save reads the stored copy, merges it, and keeps every bill.
    shell.loadRefusals.delete(ORG);
    await db.putOne('sales', sale('bill-42'));
    await vi.advanceTimersByTimeAsync(2_500);
    const saved = shell.savedSnapshot(ORG) as { meta: { billSeq: number }; outbox: unknown[]; kv: { sales: unknown[] } };
    expect(saved.kv.sales).toHaveLength(42);
    expect(saved.outbox).toHaveLength(41);
    expect(saved.meta.billSeq).toBe(41);
  });
});
