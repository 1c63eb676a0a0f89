import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { OutboxRow } from '../../outbox/outboxRow';
import { DB_BUSY_SYNC_MESSAGE, NOT_ENOUGH_STOCK_HINT, STOCK_CONFLICT_MESSAGE } from '../syncErrorTexts';
import { cloud, DEMO_SHOP_ID, newDevice, openShellWindow, signInAsShell, type ShellWindow } from './standInCloud';

const ORG = DEMO_SHOP_ID;
const PUSH = '/api/v1/sync/push';
/** The cloud numbers tax bills by the fiscal year of the day the test runs. */
const FIRST_TAX_BILL = /^SS\/\d\d-\d\d\/0001$/;
let win: ShellWindow;

beforeAll(async () => {
  await cloud.reset();
  await signInAsShell();
});

beforeEach(async () => {
  await cloud.reset();
  await signInAsShell();
  win = openShellWindow(newDevice());
});

const rowOf = async (id: string) => (await win.db.getById<OutboxRow>('outbox', id))!;

async function sale(id: string, items: unknown[] = []) {
  await win.engine.saveLocalSale(ORG, { id, billNumber: 'Z/25-26/0001', items, _pendingSync: true });
  return win.engine.enqueueMutation(ORG, 'sale.create', { clientId: id, billNumber: 'Z/25-26/0001', items }, id);
}

describe('push outcomes against the stand-in', () => {
  it('settles every row by its own result', async () => {
    await cloud.seedInventory(2, 10);
    await win.engine.pullFullCatalog(ORG);
    const applied = await sale('sale-applied', [{ inventoryItemId: 'inv-000000', qty: 2 }]);
    const short = await sale('sale-short');
    const busy = await win.engine.enqueueMutation(ORG, 'expense.create', { amountRupees: 20 });
    const stale = await win.engine.enqueueMutation(ORG, 'stock.adjust', {
      inventoryItemId: 'inv-000001',
      quantity: 4,
      stockVersion: 0,
    });
    const hidden = await win.engine.enqueueMutation(ORG, 'customer.upsert', { name: 'Ravi' });
    await cloud.addFault({ outcome: 'NOT_ENOUGH_STOCK', clientId: short });
    await cloud.addFault({ outcome: 'DB_LOCKED', clientId: busy });
    await cloud.addFault({ outcome: 'MISSING', clientId: hidden });

    await win.engine.runSync(ORG, { force: true });

    expect(await rowOf(applied)).toMatchObject({ status: 'DONE', attempts: 0, lastError: null });
    expect(await win.db.getById('sales', applied)).toMatchObject({ billNumber: expect.stringMatching(FIRST_TAX_BILL) });
    expect(await win.db.getById('sales', applied)).not.toHaveProperty('_pendingSync');
    expect(await rowOf(short)).toMatchObject({ status: 'ERROR', attempts: 1, lastError: NOT_ENOUGH_STOCK_HINT });
    expect(await rowOf(busy)).toMatchObject({ status: 'ERROR', attempts: 1, lastError: DB_BUSY_SYNC_MESSAGE });
    // The stand-in's own version check: the device counted over a version it never saw.
    expect(await rowOf(stale)).toMatchObject({ status: 'DEAD', attempts: 8, lastError: STOCK_CONFLICT_MESSAGE });
    expect(await rowOf(hidden)).toMatchObject({ status: 'SYNCING' });
    expect(win.deps.store.getState()).toMatchObject({ stockConflict: true, deadCount: 1, errorCount: 2 });
    // The refused stock row was refreshed from the cloud at once, and with it the row the
    // applied sale moved.
    expect(await win.db.getById('inventory', 'inv-000001')).toMatchObject({ quantity: 10, stockVersion: 1 });
    expect(await win.db.getById('inventory', 'inv-000000')).toMatchObject({ quantity: 8, stockVersion: 2 });

    // Nothing is drained while rows are left: the next run settles the retryable ones.
    expect((await cloud.requests()).some((r) => r.path === '/api/v1/sync/outbox/drain')).toBe(false);
    await win.engine.runSync(ORG, { force: true });
    expect(await rowOf(short)).toMatchObject({ status: 'DONE' });
    expect(await rowOf(busy)).toMatchObject({ status: 'DONE' });
    expect((await cloud.summary()).kinds['customer.upsert']).toEqual({ records: 1, applications: 1 });
  });

  it('a reply lost after the server committed is answered "duplicate" with the same bill number next time', async () => {
    const id = await sale('sale-lost');
    await cloud.addRule({ path: PUSH, drop: 'after', times: 1 });
    await win.engine.runSync(ORG, { force: true });
    expect(await rowOf(id)).toMatchObject({ status: 'PENDING', attempts: 0 });
    expect(win.deps.store.getState().connection).toBe('error');

    await win.engine.runSync(ORG, { force: true });
    expect(await rowOf(id)).toMatchObject({ status: 'DONE' });
    expect(await win.db.getById('sales', id)).toMatchObject({ billNumber: expect.stringMatching(FIRST_TAX_BILL) });
    const summary = await cloud.summary();
    expect(summary).toMatchObject({ sales: 1, distinctSaleClientIds: 1 });
    expect(summary.kinds['sale.create']).toEqual({ records: 1, applications: 1 });
  });

  it('a failed whole request leaves the batch waiting with the cloud sentence', async () => {
    const id = await sale('sale-refused');
    await cloud.addRule({ path: PUSH, status: 500, code: 'INTERNAL_ERROR', message: 'An unexpected error occurred' });
    await win.engine.runSync(ORG, { force: true });
    expect(await rowOf(id)).toMatchObject({ status: 'PENDING', attempts: 0, lastError: null });
    expect(win.deps.store.getState()).toMatchObject({ connection: 'error', lastError: 'Something went wrong. Please try again.' });
    // The queued change made the organisation's record; the failed run is noted in it.
    expect((await win.db.getMeta(ORG))?.lastError).toBe('Something went wrong. Please try again.');
  });

  it('a customer edit travels as its own change naming the customer, and is applied once', async () => {
    await win.engine.enqueueMutation(ORG, 'customer.upsert', { name: 'Ravi', phone: '9800000001' }, 'cust-1');
    await win.engine.runSync(ORG, { force: true });
    const edit = { customerId: 'cust-1', name: 'Ravi Kumar', phone: '9800000001' };
    await win.engine.enqueueMutation(ORG, 'customer.upsert', edit, 'edit-1');
    await win.engine.runSync(ORG, { force: true });
    expect((await cloud.summary()).kinds['customer.upsert']).toEqual({ records: 2, applications: 2 });
    expect(await rowOf('edit-1')).toMatchObject({ status: 'DONE' });
    // The demo shop's own customers come down beside the one this test made.
    const customers = (await win.db.getAll<{ id: string; name: string }>('customers', ORG)).filter((c) => !c.id.startsWith('demo-'));
    expect(customers.map((c) => [c.id, c.name])).toEqual([['cust-1', 'Ravi Kumar']]);
  });

  it('the first clean run of a device: 120 rows in three runs, then the drain and a two-page catalogue', async () => {
    await cloud.seedInventory(1500);
    for (let i = 0; i < 120; i += 1) await sale(`sale-${String(i).padStart(3, '0')}`);
    for (let run = 0; run < 3; run += 1) await win.engine.runSync(ORG, { force: true });
    const log = (await cloud.requests()).filter((r) => r.path.startsWith('/api/v1/sync/'));
    expect(log.map((r) => r.path)).toEqual([
      PUSH,
      PUSH,
      PUSH,
      '/api/v1/sync/outbox/drain',
      '/api/v1/sync/pull',
      '/api/v1/sync/pull',
    ]);
    const seeded = (await win.db.getAll<{ id: string }>('inventory', ORG)).filter((row) => row.id.startsWith('inv-'));
    expect(seeded).toHaveLength(1500);
    expect(await win.db.getMeta(ORG)).toMatchObject({ catalogSynced: true, storeCode: 'SS', billSeq: 120 });
    expect(await win.db.getById('sales', 'sale-119')).toMatchObject({ billNumber: expect.stringMatching(/^SS\/\d\d-\d\d\/0120$/) });
    expect((await cloud.summary()).unposted).toBe(0);
  });
});
