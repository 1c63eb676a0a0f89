import { IDBFactory } from 'fake-indexeddb';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiClientError } from '@/foundation/api';
import { createIndexedDbAdapter } from '../db/indexedDbAdapter';
import { newSyncMeta } from '../db/syncMeta';
import type { OutboxRow } from '../outbox/outboxRow';
import { FakeSyncCloud, openTestWindow, type TestWindow } from './fakeSyncCloud.testkit';
import { CLOUD_UNREACHABLE_ONLINE_MESSAGE, DB_BUSY_SYNC_MESSAGE } from './syncErrorTexts';
import { noSyncSession, VERIFY_SESSION_TEXT } from './syncSession';
import { syncPill } from './syncStatusTexts';

const ORG = 'org-1';
const PUSH = '/api/v1/sync/push';
const DRAIN = '/api/v1/sync/outbox/drain';
const PULL = '/api/v1/sync/pull';
const CHANGES = '/api/v1/sync/changes';

let cloud: FakeSyncCloud;
let win: TestWindow;

const syncedMeta = () => ({ ...newSyncMeta(ORG, '25-26'), catalogSynced: true, cursor: '2025-06-01T09:00:00.000Z' });
const paths = () => cloud.calls.map((call) => call.path);

beforeEach(() => {
  cloud = new FakeSyncCloud();
  win = openTestWindow(cloud);
});

describe('the first clean run of a device', () => {
  it('drains 120 waiting rows as 50, 50 and 20, then drains the server and pulls the catalogue in two pages', async () => {
    win = openTestWindow(cloud, { db: createIndexedDbAdapter({ indexedDB: new IDBFactory() }) });
    cloud.inventory = Array.from({ length: 1500 }, (_, i) => ({ id: `inv-${String(i).padStart(4, '0')}`, quantity: i }));
    cloud.affected = { inventoryIds: ['inv-0001'] };
    for (let i = 0; i < 120; i += 1) {
      win.clock.now += 1;
      await win.engine.enqueueMutation(ORG, 'sale.create', { items: [] });
    }

    const batches: number[] = [];
    for (let run = 0; run < 3; run += 1) {
      const before = cloud.callsTo(PUSH).length;
      await win.engine.runSync(ORG, { force: true });
      const push = cloud.callsTo(PUSH)[before];
      batches.push((push!.body as { items: unknown[] }).items.length);
      if (run < 2) expect(cloud.callsTo(DRAIN)).toHaveLength(0);
    }
    expect(batches).toEqual([50, 50, 20]);
    expect(paths().slice(-4)).toEqual([PUSH, DRAIN, PULL, PULL]);
    const [first, second] = cloud.callsTo(PULL);
    expect(first!.params.get('fullCatalog')).toBe('1');
    expect(first!.params.get('inventoryCursor')).toBeNull();
    expect(second!.params.get('inventoryCursor')).toBe('inv-0999');

    expect(await win.db.getAll('inventory', ORG)).toHaveLength(1500);
    expect(await win.db.getMeta(ORG)).toMatchObject({ catalogSynced: true, storeCode: 'SRV', billSeq: 120 });
    expect((await win.db.listOutbox(ORG)).length).toBe(0);
    expect(win.deps.store.getState()).toMatchObject({ connection: 'online', pending: 0, lastError: null });
  });

  it('stores nothing of a catalogue pull whose second page fails', async () => {
    cloud.inventory = Array.from({ length: 1200 }, (_, i) => ({ id: `inv-${String(i).padStart(4, '0')}` }));
    const realFetch = cloud.fetch;
    win.deps.fetch = async (path, init) => {
      if (path.includes('inventoryCursor')) throw new ApiClientError(500, 'INTERNAL_ERROR', 'Something went wrong. Please try again.');
      return realFetch(path, init);
    };
    await win.engine.runSync(ORG, { force: true });
    expect(await win.db.getAll('inventory', ORG)).toEqual([]);
    expect(await win.db.getMeta(ORG)).toBeNull();
    expect(win.deps.store.getState()).toMatchObject({ connection: 'error', lastError: 'Something went wrong. Please try again.' });
  });
});

describe('a run with rows left over', () => {
  it.each([
    ['a refused row', { status: 'error', code: 'INTERNAL_ERROR', error: 'database is locked' }],
    ['a row without a result', 'missing' as const],
  ])('after %s it neither drains nor pulls', async (_name, outcome) => {
    await win.db.setMeta(syncedMeta());
    const id = await win.engine.enqueueMutation(ORG, 'expense.create', { amount: 1 });
    await win.engine.enqueueMutation(ORG, 'expense.create', { amount: 2 });
    cloud.outcomes.set(id, outcome);
    await win.engine.runSync(ORG, { force: true });
    if (outcome === 'missing') {
      // A row cut off mid-push does not hold the rest back: only waiting, failed and given-up rows do.
      expect(paths()).toEqual([PUSH, DRAIN, CHANGES]);
    } else {
      expect(paths()).toEqual([PUSH]);
      expect(win.deps.store.getState()).toMatchObject({ connection: 'online', errorCount: 1 });
    }
  });

  it('names the given-up rows and marks the connection failed', async () => {
    await win.db.setMeta(syncedMeta());
    const id = await win.engine.enqueueMutation(ORG, 'stock.adjust', { inventoryItemId: 'inv-9', quantity: 1, stockVersion: 1 });
    cloud.outcomes.set(id, { status: 'error', code: 'STOCK_CONFLICT', error: 'Stock was updated on another device' });
    await win.engine.runSync(ORG, { force: true });
    expect(win.deps.store.getState()).toMatchObject({
      connection: 'error',
      deadCount: 1,
      stockConflict: true,
      lastError: '1 change(s) could not sync — open Storage to retry or dismiss.',
    });
  });
});

describe('a failed push request', () => {
  it('leaves the rows waiting and shows the network sentence; the organisation remembers it', async () => {
    await win.db.setMeta(syncedMeta());
    const id = await win.engine.enqueueMutation(ORG, 'sale.create', { items: [] });
    cloud.failNext(PUSH, new TypeError('Failed to fetch'));
    await win.engine.runSync(ORG, { force: true });
    expect((await win.db.getById<OutboxRow>('outbox', id))!).toMatchObject({ status: 'PENDING', attempts: 0 });
    expect(win.deps.store.getState()).toMatchObject({ connection: 'error', pending: 1, lastError: CLOUD_UNREACHABLE_ONLINE_MESSAGE });
    expect((await win.db.getMeta(ORG))!.lastError).toBe(CLOUD_UNREACHABLE_ONLINE_MESSAGE);
  });

  it.each([
    ['a busy database', new ApiClientError(500, 'INTERNAL_ERROR', 'database is locked'), DB_BUSY_SYNC_MESSAGE, 'error'],
    ['a cloud file-storage failure', new ApiClientError(507, 'STORAGE_FULL', 'Cloud storage is full'), null, 'online'],
  ])('%s', async (_name, error, text, connection) => {
    await win.engine.enqueueMutation(ORG, 'sale.create', { items: [] });
    cloud.failNext(PUSH, error);
    await win.engine.runSync(ORG, { force: true });
    expect(win.deps.store.getState()).toMatchObject({ connection, lastError: text });
  });

  it('a failed drain shows its message but the pull still runs', async () => {
    await win.db.setMeta(syncedMeta());
    cloud.failNext(DRAIN, new Error(''));
    cloud.manifest = { hasChanges: true, inventoryIds: ['inv-1'] };
    await win.engine.runSync(ORG, { force: true });
    expect(paths()).toEqual([DRAIN, CHANGES, PULL]);
    expect(win.deps.store.getState()).toMatchObject({ connection: 'online', lastError: null });
  });
});

describe('when a run does nothing', () => {
  it('throttles unforced runs within 30 s of the last start; forced ones always run', async () => {
    await win.db.setMeta(syncedMeta());
    await win.engine.runSync(ORG);
    win.clock.now += 29_999;
    await win.engine.runSync(ORG);
    expect(cloud.callsTo(CHANGES)).toHaveLength(1);
    await win.engine.runSync(ORG, { force: true });
    expect(cloud.callsTo(CHANGES)).toHaveLength(2);
    win.clock.now += 29_999;
    await win.engine.runSync(ORG);
    expect(cloud.callsTo(CHANGES)).toHaveLength(2);
    win.clock.now += 1;
    await win.engine.runSync(ORG);
    expect(cloud.callsTo(CHANGES)).toHaveLength(3);
  });

  it('waits for a verified session and starts its check, whatever the connection says', async () => {
    const refresh = vi.fn(async () => true);
    win = openTestWindow(cloud, {
      session: { ...noSyncSession, requiresVerifiedSession: () => true, refreshSessionIfNeededForSync: refresh },
    });
    await win.engine.enqueueMutation(ORG, 'sale.create', { items: [] });
    win.deps.store.getState().setConnection('syncing');
    await win.engine.runSync(ORG, { force: true });
    expect(cloud.calls).toEqual([]);
    expect(refresh).toHaveBeenCalledTimes(1);
    const state = win.deps.store.getState();
    expect(state).toMatchObject({ sessionBlocked: true, lastError: VERIFY_SESSION_TEXT });
    for (const connection of ['online', 'offline', 'syncing', 'error'] as const) {
      expect(syncPill({ ...state, connection }).label).toBe('Verify session');
    }
  });

  it('offline: says so and sends nothing; off a hub: nothing at all', async () => {
    win.online.value = false;
    await win.engine.runSync(ORG, { force: true });
    expect(win.deps.store.getState().connection).toBe('offline');
    const browser = openTestWindow(cloud, { hub: false });
    await browser.engine.runSync(ORG, { force: true });
    expect(browser.deps.store.getState().connection).toBe('online');
    expect(cloud.calls).toEqual([]);
  });
});

describe('pull-only runs', () => {
  it('pull only what the change manifest names, and nothing when it has no changes', async () => {
    await win.db.setMeta(syncedMeta());
    await win.engine.enqueueMutation(ORG, 'sale.create', { items: [] });
    await win.engine.runSync(ORG, { pullOnly: true });
    expect(paths()).toEqual([CHANGES]);
    expect(cloud.calls[0]!.params.get('since')).toBe('2025-06-01T09:00:00.000Z');
    expect(cloud.calls[0]!.params.get('windowDays')).toBe('3650');

    cloud.manifest = { hasChanges: true, inventoryIds: ['inv-3', 'inv-4'] };
    await win.engine.runSync(ORG, { pullOnly: true, force: true });
    expect(paths()).toEqual([CHANGES, CHANGES, PULL]);
    expect(cloud.calls[2]!.params.getAll('inventoryId')).toEqual(['inv-3', 'inv-4']);
    expect(await win.db.pendingCount(ORG)).toBe(1);
  });
});

describe('rows cut off mid-push', () => {
  it('a row made 6 minutes ago and left SYNCING waits again after the next refresh', async () => {
    const id = await win.engine.enqueueMutation(ORG, 'customer.upsert', { name: 'A' });
    await win.db.markOutbox(id, 'SYNCING', null, 2);
    win.clock.now += 5 * 60_000 - 1;
    await win.engine.refreshOutboxUi(ORG);
    // Not stuck yet, and still waiting: it has not reached the cloud.
    expect(win.deps.store.getState()).toMatchObject({ stuckCount: 0, pending: 1 });
    win.clock.now += 60_001;
    await win.engine.refreshOutboxUi(ORG);
    expect((await win.db.getById<OutboxRow>('outbox', id))!).toMatchObject({
      status: 'PENDING',
      attempts: 2,
      lastError: 'Recovered from stuck sync',
    });
    expect(win.deps.store.getState()).toMatchObject({ stuckCount: 0, pending: 1 });
  });
});

describe('repair and retry', () => {
  it('refreshes a stock-conflict row first, puts it back with no attempts and syncs at once', async () => {
    await win.db.setMeta(syncedMeta());
    const id = await win.engine.enqueueMutation(ORG, 'sale.create', { items: [{ inventoryItemId: 'inv-7', qty: 1 }] });
    cloud.outcomes.set(id, { status: 'error', code: 'STOCK_CONFLICT', error: 'Stock was updated on another device' });
    await win.engine.runSync(ORG, { force: true });
    expect((await win.db.getById<OutboxRow>('outbox', id))!.status).toBe('DEAD');

    cloud.outcomes.delete(id);
    cloud.calls.length = 0;
    await win.engine.retryOutboxWithRepair(ORG, id);
    expect(paths()[0]).toBe(PULL);
    expect(cloud.calls[0]!.params.getAll('inventoryId')).toEqual(['inv-7']);
    expect(paths()[1]).toBe(PUSH);
    expect((await win.db.getById<OutboxRow>('outbox', id))!).toMatchObject({ status: 'DONE', attempts: 0 });
  });
});
