import { beforeEach, describe, expect, it } from 'vitest';
import { newSyncMeta } from '../db/syncMeta';
import type { OutboxRow } from '../outbox/outboxRow';
import { FakeSyncCloud, openTestWindow, type RowOutcome, type TestWindow } from './fakeSyncCloud.testkit';
import {
  DB_BUSY_SYNC_MESSAGE,
  NOT_ENOUGH_STOCK_HINT,
  SERVER_INTERNALS_MESSAGE,
  STOCK_CONFLICT_MESSAGE,
} from './syncErrorTexts';

const ORG = 'org-1';

let cloud: FakeSyncCloud;
let win: TestWindow;

beforeEach(async () => {
  cloud = new FakeSyncCloud();
  win = openTestWindow(cloud);
  await win.db.setMeta({ ...newSyncMeta(ORG, '25-26'), catalogSynced: true, cursor: '2025-06-01T09:00:00.000Z' });
});

const saleOf = (id: string, inventoryItemId = 'inv-1', qty = 1) => ({
  clientId: id,
  billNumber: 'Z/25-26/0001',
  items: [{ inventoryItemId, qty, stockVersion: 3 }],
});

async function rowAfterPush(kind: string, payload: Record<string, unknown>, outcome: RowOutcome | null, attempts = 0) {
  const id = await win.engine.enqueueMutation(ORG, kind, payload);
  if (attempts > 0) await win.db.markOutbox(id, 'ERROR', 'earlier', attempts);
  if (outcome) cloud.outcomes.set(id, outcome);
  await win.engine.pushOutbox(ORG);
  return (await win.db.getById<OutboxRow>('outbox', id))!;
}

describe('push outcomes, one row each', () => {
  const conflict = { status: 'error', code: 'STOCK_CONFLICT', error: 'Stock was updated on another device' };
  const notEnough = { status: 'error', code: 'STOCK_CONFLICT', error: 'Not enough stock for "Tea 250 g" on the server' };
  const cases: {
    name: string;
    kind: string;
    payload?: Record<string, unknown>;
    outcome: RowOutcome | null;
    attempts?: number;
    status: string;
    rowAttempts: number;
    lastError: string | null;
  }[] = [
    { name: 'applied', kind: 'customer.upsert', outcome: null, status: 'DONE', rowAttempts: 0, lastError: null },
    { name: 'duplicate', kind: 'expense.create', outcome: { status: 'duplicate' }, status: 'DONE', rowAttempts: 0, lastError: null },
    {
      name: 'stock count against moved stock gives up at once with the repair hint',
      kind: 'stock.adjust',
      payload: { inventoryItemId: 'inv-1', quantity: 4, stockVersion: 2 },
      outcome: conflict,
      status: 'DEAD',
      rowAttempts: 8,
      lastError: STOCK_CONFLICT_MESSAGE,
    },
    {
      name: 'a sale short of stock counts an attempt with the stock hint',
      kind: 'sale.create',
      outcome: notEnough,
      status: 'ERROR',
      rowAttempts: 1,
      lastError: NOT_ENOUGH_STOCK_HINT,
    },
    {
      name: 'a sale short of stock for the eighth time is given up',
      kind: 'sale.create',
      outcome: notEnough,
      attempts: 7,
      status: 'DEAD',
      rowAttempts: 8,
      lastError: NOT_ENOUGH_STOCK_HINT,
    },
    {
      // The cloud's STOCK_CONFLICT code without "not enough stock" gives any kind up.
      name: 'a sale against moved stock is given up as well',
      kind: 'sale.create',
      outcome: conflict,
      status: 'DEAD',
      rowAttempts: 8,
      lastError: STOCK_CONFLICT_MESSAGE,
    },
    {
      name: 'a busy database is retried with its own sentence',
      kind: 'purchase.create',
      outcome: { status: 'error', code: 'INTERNAL_ERROR', error: 'SQLITE_BUSY: database is locked' },
      status: 'ERROR',
      rowAttempts: 1,
      lastError: DB_BUSY_SYNC_MESSAGE,
    },
    {
      name: 'server internals never reach the cashier',
      kind: 'udhaar.payment',
      outcome: { status: 'error', error: 'Invalid `prisma.shopSale.create()` invocation' },
      status: 'ERROR',
      rowAttempts: 1,
      lastError: SERVER_INTERNALS_MESSAGE,
    },
    {
      name: 'any other refusal keeps the server text',
      kind: 'attendance.check_in',
      outcome: { status: 'error', code: 'BUSINESS_RULE', error: 'Already checked out today' },
      status: 'ERROR',
      rowAttempts: 1,
      lastError: 'Already checked out today',
    },
    {
      name: 'a refusal without words',
      kind: 'return.create',
      outcome: { status: 'rejected' },
      status: 'ERROR',
      rowAttempts: 1,
      lastError: 'Push failed',
    },
    { name: 'no result at all', kind: 'customer.upsert', outcome: 'missing', status: 'SYNCING', rowAttempts: 0, lastError: null },
  ];

  it.each(cases)('$name', async (c) => {
    const payload = c.payload ?? (c.kind === 'sale.create' ? saleOf('placeholder') : { name: 'x' });
    const row = await rowAfterPush(c.kind, payload, c.outcome, c.attempts);
    expect({ status: row.status, attempts: row.attempts, lastError: row.lastError ?? null }).toEqual({
      status: c.status,
      attempts: c.rowAttempts,
      lastError: c.lastError,
    });
  });

  it('a stock count refused for another reason, explained by a waiting bill, stays retryable', async () => {
    await win.engine.enqueueMutation(ORG, 'sale.create', saleOf('s-1', 'inv-1', 2));
    cloud.outcomes.set('row-0001', 'missing');
    const row = await rowAfterPush(
      'stock.adjust',
      { inventoryItemId: 'inv-1', quantity: 4, stockVersion: 2 },
      { status: 'error', code: 'CONFLICT', error: 'Stock was updated on another device' },
    );
    expect(row.status).toBe('ERROR');
    expect(row.attempts).toBe(1);
  });
});

describe('what a push does beside the rows', () => {
  it('gives an applied sale the cloud bill number and drops its pending mark', async () => {
    const id = await win.engine.enqueueMutation(ORG, 'sale.create', saleOf('sale-a'), 'sale-a');
    await win.engine.saveLocalSale(ORG, { id: 'sale-a', billNumber: 'Z/25-26/0001', total: 10, _pendingSync: true });
    await win.engine.pushOutbox(ORG);
    expect(await win.db.getById('sales', 'sale-a')).toEqual({ id: 'sale-a', billNumber: 'SRV/25-26/0001', total: 10 });
    expect((await win.db.getById<OutboxRow>('outbox', id))!.status).toBe('DONE');
  });

  it('refreshes the refused rows stock at once and flags the conflict for the page', async () => {
    cloud.inventory = [{ id: 'inv-1', quantity: 0 }, { id: 'inv-2', quantity: 5 }];
    const id = await win.engine.enqueueMutation(ORG, 'stock.adjust', { inventoryItemId: 'inv-1', quantity: 3, stockVersion: 1 });
    cloud.outcomes.set(id, { status: 'error', code: 'STOCK_CONFLICT', error: 'Stock was updated on another device' });
    await win.engine.pushOutbox(ORG);

    const pulls = cloud.callsTo('/api/v1/sync/pull').map((call) => call.params.getAll('inventoryId'));
    expect(pulls).toEqual([['inv-1'], ['inv-1']]);
    expect(await win.db.getById('inventory', 'inv-1')).toEqual({ id: 'inv-1', quantity: 0 });
    const state = win.deps.store.getState();
    expect(state).toMatchObject({ stockConflict: true, connection: 'error', lastError: STOCK_CONFLICT_MESSAGE });

    await win.engine.pullFullCatalog(ORG);
    expect(win.deps.store.getState().stockConflict).toBe(false);
  });

  it('a failed request puts every row of the batch back, attempts unchanged', async () => {
    const a = await win.engine.enqueueMutation(ORG, 'customer.upsert', { name: 'A' });
    const b = await win.engine.enqueueMutation(ORG, 'customer.upsert', { name: 'B' });
    await win.db.markOutbox(b, 'ERROR', 'earlier', 3);
    cloud.failNext('/api/v1/sync/push');
    await expect(win.engine.pushOutbox(ORG)).rejects.toThrow('Failed to fetch');
    const rows = await Promise.all([a, b].map((id) => win.db.getById<OutboxRow>('outbox', id)));
    expect(rows.map((row) => [row!.status, row!.attempts, row!.lastError])).toEqual([
      ['PENDING', 0, null],
      ['PENDING', 3, null],
    ]);
  });

  it('an answer for a row that was replaced meanwhile does not settle the new row', async () => {
    const id = await win.engine.enqueueMutation(ORG, 'customer.upsert', { name: 'Old name' }, 'cust-1');
    const realFetch = cloud.fetch;
    const edited = { name: 'New name', clientId: 'cust-1' };
    win.deps.fetch = async (path, init) => {
      // The cashier edits the customer while the push is on its way.
      if (path.startsWith('/api/v1/sync/push')) {
        win.clock.now += 1000;
        await win.engine.enqueueMutation(ORG, 'customer.upsert', edited, 'cust-1');
      }
      return realFetch(path, init);
    };
    await win.engine.pushOutbox(ORG);
    const row = (await win.db.getById<OutboxRow>('outbox', id))!;
    expect(row.status).toBe('PENDING');
    expect(row.payload).toEqual(edited);
  });

  it('takes at most 50 rows, oldest first', async () => {
    for (let i = 0; i < 60; i += 1) {
      win.clock.now += 1;
      await win.engine.enqueueMutation(ORG, 'expense.create', { n: i });
    }
    await win.engine.pushOutbox(ORG);
    const [push] = cloud.callsTo('/api/v1/sync/push');
    const items = (push!.body as { items: { payload: { n: number } }[] }).items;
    expect(items.map((item) => item.payload.n)).toEqual([...Array(50).keys()]);
    expect(await win.db.pendingCount(ORG)).toBe(10);
  });
});
