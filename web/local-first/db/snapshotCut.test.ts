import { IDBFactory, IDBKeyRange } from 'fake-indexeddb';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { allocateLocalBillNumber } from '../bills/allocateLocalBillNumber';
import { fiscalYearLabel } from '../bills/fiscalYearLabel';
import { newOutboxRow, type OutboxRow } from '../outbox/outboxRow';
import { exportIndexedOrg } from './exportIndexedOrg';
import { importIndexedOrg } from './importIndexedOrg';
import { createIndexedDbAdapter } from './indexedDbAdapter';
import type { BrowserLocalDb } from './localDbAdapter';
import { newSyncMeta } from './syncMeta';

const ORG = 'org-a';
const previousZone = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'Asia/Kolkata';
});
afterAll(() => {
  process.env.TZ = previousZone;
});

/** One bill as the counter writes it: a number, then the sale and its outbox row in one write. */
async function writeBill(db: BrowserLocalDb, n: number): Promise<void> {
  const billNumber = await allocateLocalBillNumber(ORG, 'TAX', { db });
  const id = `sale-${n}`;
  await db.writeBatch(ORG, [], () => ({
    rows: [{ store: 'sales', row: { id, orgId: ORG, data: { id, billNumber, _pendingSync: true } } }],
    outbox: [newOutboxRow(ORG, 'sale.create', { clientId: id, billNumber }, id, Date.now())],
  }));
}

const sequenceOf = (billNumber: unknown) => Number(String(billNumber).split('/')[2]);

describe('a snapshot taken while bills are written', () => {
  it('is one consistent cut: every sale has its outbox row and the counter covers every number', async () => {
    const db = createIndexedDbAdapter({ indexedDB: new IDBFactory() });
    await db.setMeta({ ...newSyncMeta(ORG, fiscalYearLabel()), storeCode: 'MAIN' });
    await writeBill(db, 1);
    // A bill is written the moment the export has made its first read.
    let written = false;
    const interleaved = new Proxy(db, {
      get(target, name, receiver) {
        const value = Reflect.get(target, name, receiver) as unknown;
        if (typeof value !== 'function') return value;
        return async (...args: unknown[]) => {
          const answer = await (value as (...a: unknown[]) => Promise<unknown>).apply(target, args);
          if (!written) {
            written = true;
            await writeBill(db, 2);
          }
          return answer;
        };
      },
    });
    const snapshot = await exportIndexedOrg(ORG, interleaved);
    expect(written).toBe(true);
    const queued = new Set(snapshot.outbox.map((row) => row.id));
    const sales = snapshot.kv.sales.map((row) => row.data as { id: string; billNumber: string });
    for (const sale of sales) {
      expect(queued.has(sale.id)).toBe(true);
      expect(snapshot.meta?.billSeq ?? 0).toBeGreaterThanOrEqual(sequenceOf(sale.billNumber));
    }
  });

  it('restoring a copy whose counter lags its bills continues after the highest restored number', async () => {
    const label = fiscalYearLabel();
    const target = createIndexedDbAdapter({ indexedDB: new IDBFactory() });
    const sale = (n: number, store = 'MAIN') => {
      const billNumber = `${store}/${label}/${String(n).padStart(4, '0')}`;
      return { id: `s${n}`, orgId: ORG, data: { id: `s${n}`, billNumber } };
    };
    const outbox: OutboxRow[] = [newOutboxRow(ORG, 'sale.create', { clientId: 's2' }, 's2', Date.now())];
    await importIndexedOrg(
      {
        version: 1,
        orgId: ORG,
        exportedAt: new Date().toISOString(),
        meta: { ...newSyncMeta(ORG, label), billSeq: 1, storeCode: 'MAIN' },
        outbox,
        kv: { sales: [sale(1), sale(2), sale(3, 'RTL')] },
      },
      target,
    );
    expect(await allocateLocalBillNumber(ORG, 'TAX', { db: target })).toBe(`MAIN/${label}/0003`);
    expect(await allocateLocalBillNumber(ORG, 'RETAIL', { db: target })).toBe(`RTL/${label}/0004`);
  });

  it('restoring bills without any meta record never numbers a new bill over them', async () => {
    const label = fiscalYearLabel();
    const target = createIndexedDbAdapter({ indexedDB: new IDBFactory() });
    await importIndexedOrg(
      {
        version: 1,
        orgId: ORG,
        exportedAt: new Date().toISOString(),
        meta: null,
        outbox: [],
        kv: { sales: [{ id: 's5', orgId: ORG, data: { id: 's5', billNumber: `Z/${label}/0005` } }] },
      },
      target,
    );
    expect(await allocateLocalBillNumber(ORG, 'TAX', { db: target })).toBe(`Z/${label}/0006`);
  });
});

describe('exporting a large organisation', () => {
  const rows = (orgId: string, count: number) =>
    Array.from({ length: count }, (_, n) => ({ id: `${orgId}-inv-${String(n).padStart(5, '0')}`, orgId, data: { n } }));

  it.each([
    ['alone in its stores (read whole, in batches)', []],
    ['beside another organisation (read through its index)', rows('org-b', 30)],
  ])('gives every record once when it is %s', async (_what, others) => {
    const db = createIndexedDbAdapter({ indexedDB: new IDBFactory(), keyRange: IDBKeyRange });
    const own = rows(ORG, 4_500);
    await db.putAll('inventory', own);
    if (others.length > 0) await db.putAll('inventory', others);
    await db.putAll('sales', rows(ORG, 2_000));
    const snapshot = await exportIndexedOrg(ORG, db);
    expect(snapshot.kv.inventory?.map((row) => row.id)).toEqual(own.map((row) => row.id));
    expect(snapshot.kv.inventory?.every((row) => row.orgId === ORG)).toBe(true);
    expect(snapshot.kv.sales).toHaveLength(2_000);
    expect(snapshot.kv.customers).toEqual([]);
  }, 60_000);
});
