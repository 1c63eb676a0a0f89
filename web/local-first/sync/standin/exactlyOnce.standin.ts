import { beforeAll, describe, expect, it } from 'vitest';
import { newOutboxRow, type OutboxRow } from '../../outbox/outboxRow';
import { cloud, DEMO_SHOP_ID, newDevice, openShellWindow, signInAsShell, type ShellWindow } from './standInCloud';

const ORG = DEMO_SHOP_ID;
const PUSH = '/api/v1/sync/push';
const FULL = process.env.KX_FULL === '1';
const SALES = FULL ? 2000 : 200;
const SERVER_BILL = /^SS\/\d\d-\d\d\/\d{4,}$/;
// Shorter than the delays the stand-in adds below, so those pushes time out on the device.
const PUSH_TIMEOUT_MS = 1500;

beforeAll(async () => {
  await cloud.reset();
  await signInAsShell();
  await cloud.seedInventory(20, 1_000_000);
});

interface Till {
  win: ShellWindow;
  made: string[];
}

async function sell(till: Till, n: number): Promise<void> {
  const id = crypto.randomUUID();
  const items = [{ inventoryItemId: `inv-${String(n % 20).padStart(6, '0')}`, qty: 1, priceRupees: 10 }];
  await till.win.engine.saveLocalSale(ORG, { id, billNumber: `Z/25-26/${n}`, items, _pendingSync: true });
  await till.win.engine.enqueueMutation(ORG, 'sale.create', { clientId: id, billNumber: `Z/25-26/${n}`, items }, id);
  till.made.push(id);
}

describe(`exactly once: ${SALES} sales from two windows of one device and a second device, a clock that jumps and a refused push`, () => {
  it('reach the cloud once each, with the cloud numbers on every device and every row done', async () => {
    const deviceA = newDevice();
    const deviceB = newDevice();
    // Device A's clock is pulled back 20 minutes, then put forward a year and back again.
    const clockA = { shift: 0 };
    const short = { timeouts: { push: PUSH_TIMEOUT_MS, small: 10_000, pull: 60_000 } };
    const onClockA = { ...short, now: () => Date.now() + clockA.shift };
    const tills: Till[] = [
      { win: openShellWindow(deviceA, onClockA), made: [] },
      { win: openShellWindow(deviceA, onClockA), made: [] },
      { win: openShellWindow(deviceB, short), made: [] },
    ];
    const jumps = new Map([
      [Math.floor(SALES * 0.3), -20 * 60_000],
      [Math.floor(SALES * 0.5), 365 * 24 * 3_600_000],
      [Math.floor(SALES * 0.7), -20 * 60_000],
    ]);
    // A change the cloud refuses with the whole push it travels in (an identifier it cannot
    // take), queued on device A among its sales.
    const refused = 'x'.repeat(105);
    await tills[0]!.win.db.enqueue(newOutboxRow(ORG, 'customer.upsert', { name: 'Refused Customer' }, refused, Date.now()));
    const running: Promise<void>[] = [];
    const syncAll = () => {
      for (const till of tills) running.push(till.win.engine.runSync(ORG, { force: true }));
    };

    // Replies lost after the commit, answers delayed past the device's time-out, connections cut
    // before the work and refused requests, while sales keep coming and runs overlap.
    const chaos = [
      { path: PUSH, drop: 'after', times: 3 },
      { path: PUSH, delayMs: 2500, times: 2 },
      { path: PUSH, drop: 'before', times: 1 },
      { path: PUSH, status: 503, code: 'INTERNAL_ERROR', message: 'An unexpected error occurred', times: 1 },
    ];
    for (let n = 0; n < SALES; n += 1) {
      const jump = jumps.get(n);
      if (jump !== undefined) clockA.shift = jump;
      await sell(tills[n % 3]!, n);
      if (n % 25 === 24) {
        const rule = chaos[(n / 25) % chaos.length | 0];
        if (rule && n < SALES / 2) await cloud.addRule(rule);
        syncAll();
      }
    }
    await Promise.all(running);

    let rounds = 0;
    for (; rounds < SALES; rounds += 1) {
      const left = await Promise.all(tills.map((till) => till.win.db.pendingCount(ORG)));
      if (left.every((count) => count === 0)) break;
      syncAll();
      await Promise.all(running);
    }
    // The refused change is given up by itself; the user dismisses it.
    expect(await tills[0]!.win.db.getById<OutboxRow>('outbox', refused)).toMatchObject({ status: 'DEAD' });
    await tills[0]!.win.db.dismissOutbox(refused);
    // One more clean run per device hands back what the others pushed meanwhile.
    await tills[0]!.win.engine.runSync(ORG, { force: true });
    await tills[2]!.win.engine.runSync(ORG, { force: true });

    const summary = await cloud.summary();
    expect(summary.sales).toBe(SALES);
    expect(summary.distinctSaleClientIds).toBe(SALES);
    expect(summary.distinctBillNumbers).toBe(SALES);
    expect(summary.kinds['sale.create']).toEqual({ records: SALES, applications: SALES });

    for (const till of tills) {
      for (const id of till.made) {
        const row = await till.win.db.getById<OutboxRow>('outbox', id);
        expect(row?.status, `outbox row ${id}`).toBe('DONE');
        const sale = await till.win.db.getById<Record<string, unknown>>('sales', id);
        expect(sale?.billNumber, `bill of ${id}`).toMatch(SERVER_BILL);
        expect(sale).not.toHaveProperty('_pendingSync');
      }
      expect((await till.win.db.listOutbox(ORG)).filter((row) => row.status !== 'DISMISSED')).toEqual([]);
    }
    const dropped = (await cloud.requests()).filter((r) => r.path === PUSH && r.dropped).length;
    expect(dropped).toBeGreaterThan(0);
  });
});
