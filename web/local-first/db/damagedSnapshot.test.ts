import { describe, expect, it } from 'vitest';
import { importIndexedOrg } from './importIndexedOrg';
import { createMemoryLocalDb } from './memoryLocalDb';
import type { OutboxRow } from '../outbox/outboxRow';

const ORG = 'org-a';
const OTHER = 'org-b';

const goodSale = { id: 's1', orgId: ORG, data: { id: 's1', billNumber: 'Z/25-26/0001', totalPaise: '10000' } };
const goodRow: OutboxRow = {
  id: 's1',
  orgId: ORG,
  kind: 'sale.create',
  payload: { clientId: 's1' },
  status: 'PENDING',
  createdAt: '2025-06-01T10:00:00.000Z',
  attempts: 0,
};

const snapshotWith = (parts: { sales?: unknown[]; outbox?: unknown[] }) => ({
  version: 1,
  orgId: ORG,
  exportedAt: '2999-01-01T00:00:00.000Z',
  meta: null,
  outbox: parts.outbox ?? [],
  kv: { sales: parts.sales ?? [] },
});

describe('importing a damaged snapshot', () => {
  it.each<[string, { sales?: unknown[]; outbox?: unknown[] }]>([
    ['a sale without an identifier', { sales: [{ orgId: ORG, data: { billNumber: 'X' } }] }],
    ['a sale without data', { sales: [{ id: 's1', orgId: ORG }] }],
    ['a sale whose data is null', { sales: [{ id: 's1', orgId: ORG, data: null }] }],
    ['a sale that is not an object', { sales: ['s1', 42, null] }],
    ['an outbox row without a status', { outbox: [{ ...goodRow, status: undefined }] }],
    ['an outbox row with an unknown status', { outbox: [{ ...goodRow, status: 'LOST' }] }],
    ['an outbox row without an identifier', { outbox: [{ ...goodRow, id: undefined }] }],
    ['an outbox row without a kind', { outbox: [{ ...goodRow, kind: undefined, status: 'DONE' }] }],
  ])('keeps the good rows: %s', async (_what, parts) => {
    const db = createMemoryLocalDb();
    await db.putOne('sales', goodSale);
    await db.enqueue(goodRow);
    await importIndexedOrg(snapshotWith(parts), db);
    expect(await db.getById('sales', 's1')).toEqual(goodSale.data);
    expect(await db.getById('outbox', 's1')).toMatchObject({ status: 'PENDING', kind: 'sale.create', orgId: ORG });
    expect(await db.getAll('sales', ORG)).toHaveLength(1);
  });

  it('stores every row under the snapshot’s own organisation', async () => {
    const db = createMemoryLocalDb();
    await importIndexedOrg(
      snapshotWith({
        sales: [{ id: 's9', orgId: OTHER, data: { id: 's9' } }],
        outbox: [{ ...goodRow, id: 's9', orgId: OTHER }],
      }),
      db,
    );
    expect(await db.getAll('sales', ORG)).toEqual([{ id: 's9' }]);
    expect(await db.getAll('sales', OTHER)).toEqual([]);
    expect((await db.listOutbox(ORG)).map((row) => row.id)).toEqual(['s9']);
    expect(await db.listOutbox(OTHER)).toEqual([]);
  });
});
