import { beforeEach, describe, expect, it } from 'vitest';
import { newSyncMeta } from '../db/syncMeta';
import { RECOVERED_FROM_STUCK_TEXT, type OutboxRow } from '../outbox/outboxRow';
import { FakeSyncCloud, openTestWindow, type TestWindow } from './fakeSyncCloud.testkit';
import { syncPill } from './syncStatusTexts';

const ORG = 'org-1';
const MINUTE = 60_000;
const TEN_AM = Date.parse('2025-06-01T10:00:00.000Z');

let cloud: FakeSyncCloud;
let win: TestWindow;

beforeEach(async () => {
  cloud = new FakeSyncCloud();
  win = openTestWindow(cloud, { now: TEN_AM });
  await win.db.setMeta({ ...newSyncMeta(ORG, '25-26'), catalogSynced: true, cursor: '2025-06-01T09:00:00.000Z' });
});

const rowOf = async (id: string) => (await win.db.getById<OutboxRow>('outbox', id))!;
const pushedIds = () => cloud.callsTo('/api/v1/sync/push').map((call) => (call.body as { items: { id: string }[] }).items.map((item) => item.id));

describe('the outbox under a clock that jumps', () => {
  it('sends changes in the order the device made them, whatever the clock read', async () => {
    const sale = await win.engine.enqueueMutation(ORG, 'sale.create', { items: [{ inventoryItemId: 'inv-1', qty: 3 }] });
    win.clock.now -= 20 * MINUTE;
    const count = await win.engine.enqueueMutation(ORG, 'stock.adjust', { inventoryItemId: 'inv-1', quantity: 50, stockVersion: 2 });
    win.clock.now += 365 * 24 * 60 * MINUTE;
    const customer = await win.engine.enqueueMutation(ORG, 'customer.upsert', { name: 'Ravi Kumar' });
    win.clock.now = TEN_AM - 60 * MINUTE;
    const expense = await win.engine.enqueueMutation(ORG, 'expense.create', { amountRupees: 10 });

    expect((await win.db.pendingOutbox(ORG)).map((row) => row.id)).toEqual([sale, count, customer, expense]);
    expect((await win.db.listOutbox(ORG)).map((row) => row.id)).toEqual([expense, customer, count, sale]);
    await win.engine.pushOutbox(ORG);
    expect(pushedIds()).toEqual([[sale, count, customer, expense]]);
  });

  it('keeps a row that was queued long ago and is being pushed now, until five minutes of pushing have passed', async () => {
    const id = await win.engine.enqueueMutation(ORG, 'customer.upsert', { name: 'Asha Rao' });
    win.clock.now += 60 * MINUTE;
    cloud.outcomes.set(id, 'missing');
    await win.engine.pushOutbox(ORG);
    win.clock.now += 1 * MINUTE;
    await win.engine.refreshOutboxUi(ORG);
    expect(await rowOf(id)).toMatchObject({ status: 'SYNCING' });
    expect(await win.db.pendingOutbox(ORG)).toEqual([]);
    win.clock.now += 4 * MINUTE;
    await win.engine.refreshOutboxUi(ORG);
    expect(await rowOf(id)).toMatchObject({ status: 'PENDING', lastError: RECOVERED_FROM_STUCK_TEXT });
  });

  it.each([
    ['set back 20 minutes', [-20 * MINUTE]],
    ['forward a year, then back', [365 * 24 * 60 * MINUTE, -365 * 24 * 60 * MINUTE + MINUTE]],
  ])('recovers a row cut off mid-push when the clock is %s', async (_what, jumps) => {
    const id = await win.engine.enqueueMutation(ORG, 'customer.upsert', { name: 'Asha Rao' });
    cloud.outcomes.set(id, 'missing');
    await win.engine.pushOutbox(ORG);
    expect(await rowOf(id)).toMatchObject({ status: 'SYNCING' });
    for (const jump of jumps) {
      win.clock.now += jump;
      await win.engine.refreshOutboxUi(ORG);
      expect(await rowOf(id)).toMatchObject({ status: 'PENDING', lastError: RECOVERED_FROM_STUCK_TEXT });
      // Pushed again and cut off again, at the new time.
      await win.engine.pushOutbox(ORG);
      expect(await rowOf(id)).toMatchObject({ status: 'SYNCING' });
    }
    cloud.outcomes.delete(id);
    win.clock.now -= 1;
    await win.engine.pushOutbox(ORG);
    expect(await rowOf(id)).toMatchObject({ status: 'DONE' });
    expect(cloud.applied.has(id)).toBe(true);
  });
});

describe('a row whose push has no answer yet', () => {
  it('counts as waiting: the chip never says "Synced" while it is in flight', async () => {
    const id = await win.engine.enqueueMutation(ORG, 'sale.create', { items: [] });
    cloud.outcomes.set(id, 'missing');
    await win.engine.runSync(ORG, { force: true });
    expect(await rowOf(id)).toMatchObject({ status: 'SYNCING' });
    expect(await win.db.outboxSummary(ORG)).toEqual({ pending: 1, error: 0, dead: 0, stuck: 0, syncing: 1 });
    expect(syncPill(win.deps.store.getState()).label).toBe('1 waiting');
  });
});
