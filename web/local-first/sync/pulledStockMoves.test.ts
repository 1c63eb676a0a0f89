import { beforeEach, describe, expect, it } from 'vitest';
import { newSyncMeta } from '../db/syncMeta';
import { FakeSyncCloud, openTestWindow, type TestWindow } from './fakeSyncCloud.testkit';

const ORG = 'org-1';
let cloud: FakeSyncCloud;
let win: TestWindow;

beforeEach(async () => {
  cloud = new FakeSyncCloud();
  cloud.inventory = [
    { id: 'inv-1', quantity: 100, stockVersion: 1 },
    { id: 'inv-2', quantity: 10, stockVersion: 4 },
  ];
  win = openTestWindow(cloud);
  await win.db.setMeta({ ...newSyncMeta(ORG, '25-26'), catalogSynced: true, cursor: '2025-06-01T09:00:00.000Z' });
});

const stock = (id: string) => win.db.getById<Record<string, unknown>>('inventory', id);

describe('a pull while the device still owes the cloud its own stock moves', () => {
  it('keeps them: a sale refused once as busy leaves the stock where the device put it', async () => {
    // One device: a sale of 3 made offline (100 → 97, version 2).
    await win.db.putOne('inventory', { id: 'inv-1', orgId: ORG, data: { id: 'inv-1', quantity: 97, stockVersion: 2 } });
    const sale = await win.engine.enqueueMutation(ORG, 'sale.create', { items: [{ inventoryItemId: 'inv-1', qty: 3 }] });
    cloud.outcomes.set(sale, { status: 'error', code: 'INTERNAL_ERROR', error: 'database is locked' });
    await win.engine.pushOutbox(ORG);
    expect(await stock('inv-1')).toMatchObject({ quantity: 97, stockVersion: 2 });
  });

  it.each([
    ['a return puts stock back', [{ kind: 'return.create', payload: { lines: [{ inventoryItemId: 'inv-2', returnQty: 2 }] } }], { quantity: 12, stockVersion: 5 }],
    [
      'a count, then a sale after it',
      [
        { kind: 'stock.adjust', payload: { inventoryItemId: 'inv-2', quantity: 50, stockVersion: 4 } },
        { kind: 'sale.create', payload: { items: [{ inventoryItemId: 'inv-2', qty: 1.5 }] } },
      ],
      { quantity: 48.5, stockVersion: 6 },
    ],
    ['an exchange takes stock out', [{ kind: 'return.create', payload: { lines: [], exchangeItems: [{ inventoryItemId: 'inv-2', qty: 1 }] } }], { quantity: 9, stockVersion: 5 }],
  ])('applies the unconfirmed moves again on the pulled row: %s', async (_what, changes, expected) => {
    for (const change of changes) await win.engine.enqueueMutation(ORG, change.kind, change.payload);
    await win.engine.pullDelta(ORG, { manifest: { hasChanges: true, inventoryIds: ['inv-2', 'inv-1'] } });
    expect(await stock('inv-2')).toMatchObject(expected);
    expect(await stock('inv-1')).toMatchObject({ quantity: 100, stockVersion: 1 });
  });

  it('takes the cloud’s figure once the move is confirmed or given up', async () => {
    const id = await win.engine.enqueueMutation(ORG, 'sale.create', { items: [{ inventoryItemId: 'inv-2', qty: 1 }] });
    await win.db.markOutbox(id, 'DEAD', 'given up', 8);
    await win.engine.pullDelta(ORG, { manifest: { hasChanges: true, inventoryIds: ['inv-2'] } });
    expect(await stock('inv-2')).toMatchObject({ quantity: 10, stockVersion: 4 });
  });
});

describe('a stock count put back for retry', () => {
  it('reads its expected version again from the repaired stock row', async () => {
    cloud.inventory = [{ id: 'inv-2', quantity: 10, stockVersion: 7 }];
    const id = await win.engine.enqueueMutation(ORG, 'stock.adjust', { inventoryItemId: 'inv-2', quantity: 50, stockVersion: 1 });
    await win.db.markOutbox(id, 'DEAD', 'Stock changed on another device. Open Settings → Storage → Repair full catalog from cloud, then retry sync.', 8);
    await win.engine.retryOutboxWithRepair(ORG, id);
    const pushed = cloud.callsTo('/api/v1/sync/push').flatMap((call) => (call.body as { items: { id: string; payload: Record<string, unknown> }[] }).items);
    expect(pushed.find((item) => item.id === id)?.payload).toMatchObject({ quantity: 50, stockVersion: 7 });
  });
});
