import { IDBFactory } from 'fake-indexeddb';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fiscalYearLabel } from '../bills/fiscalYearLabel';
import type { OutboxRow } from '../outbox/outboxRow';
import { exportIndexedOrg } from './exportIndexedOrg';
import { importIndexedOrg } from './importIndexedOrg';
import { createIndexedDbAdapter } from './indexedDbAdapter';
import type { BrowserLocalDb } from './localDbAdapter';
import { LOCAL_DATA_STORES } from './localStores';
import { createMemoryLocalDb } from './memoryLocalDb';
import { newSyncMeta, type SyncMeta } from './syncMeta';

const ORG = 'org-a';
const LABEL = fiscalYearLabel();

const row = (id: string, fields: Partial<OutboxRow> = {}): OutboxRow => ({
  id,
  orgId: ORG,
  kind: 'sale.create',
  payload: { clientId: id },
  status: 'PENDING',
  createdAt: '2025-01-01T10:00:00.000Z',
  attempts: 0,
  ...fields,
});

async function contents(db: BrowserLocalDb) {
  const snapshot = await exportIndexedOrg(ORG, db);
  return { meta: snapshot.meta, outbox: snapshot.outbox, kv: snapshot.kv };
}

afterEach(() => {
  vi.useRealTimers();
});

describe.each([
  ['indexeddb', () => createIndexedDbAdapter({ indexedDB: new IDBFactory() })],
  ['memory', () => createMemoryLocalDb()],
])('snapshot export and import (%s)', (_name, create) => {
  it('exports one organisation with its members in the stored order', async () => {
    const db = create();
    await db.setMeta({ ...newSyncMeta(ORG, LABEL), billSeq: 2 });
    await db.enqueue(row('done', { status: 'DONE' }));
    await db.enqueue(row('other', { orgId: 'org-b' }));
    await db.putOne('inventory', { id: 'i1', orgId: ORG, data: { qty: 3 } });
    await db.putOne('sales', { id: 's1', orgId: 'org-b', data: {} });

    const snapshot = await exportIndexedOrg(ORG, db);
    const text = JSON.stringify(snapshot);
    const parsed = JSON.parse(text) as Record<string, Record<string, unknown>>;
    expect(Object.keys(parsed)).toEqual(['version', 'orgId', 'exportedAt', 'meta', 'outbox', 'kv']);
    expect(Object.keys(parsed.kv ?? {})).toEqual([...LOCAL_DATA_STORES]);
    expect(snapshot.version).toBe(1);
    expect(snapshot.exportedAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(snapshot.meta).toEqual({ ...newSyncMeta(ORG, LABEL), id: ORG, billSeq: 2, outboxSeq: 1 });
    // DONE rows travel too; the store's own write times never leave it.
    expect(snapshot.outbox).toEqual([row('done', { status: 'DONE', seq: 1 })]);
    expect(snapshot.kv.inventory).toEqual([{ id: 'i1', orgId: ORG, data: { qty: 3 } }]);
    expect(snapshot.kv.sales).toEqual([]);
    expect(text).not.toContain('_localWrittenAt');
  });

  it('exports null meta for an organisation without one', async () => {
    expect((await exportIndexedOrg(ORG, create())).meta).toBeNull();
  });

  it('restores an exported organisation into an empty store, and a second import changes nothing', async () => {
    const source = create();
    await source.setMeta({ ...newSyncMeta(ORG, LABEL), billSeq: 7, catalogSynced: true });
    await source.enqueue(row('r1', { status: 'ERROR', attempts: 2, lastError: 'Push failed' }));
    await source.putAll('sales', [
      { id: 's1', orgId: ORG, data: { id: 's1', billNumber: 'MAIN/24-25/0007', _pendingSync: true } },
      { id: 's2', orgId: ORG, data: { id: 's2' } },
    ]);
    const text = JSON.stringify(await exportIndexedOrg(ORG, source));

    const target = create();
    expect(await importIndexedOrg(text, target)).toBe(true);
    const once = await contents(target);
    expect(once).toEqual(await contents(source));
    await importIndexedOrg(JSON.parse(text), target);
    expect(await contents(target)).toEqual(once);
  });

  it.each([
    ['text that is not JSON', '{"version": 1, "orgId": '],
    ['another version', JSON.stringify({ version: 2, orgId: ORG, kv: { sales: [{ id: 'x', orgId: ORG, data: {} }] } })],
    ['no organisation', JSON.stringify({ version: 1, kv: { sales: [{ id: 'x', orgId: ORG, data: {} }] } })],
    ['a list', '[]'],
  ])('ignores %s without error', async (_what, text) => {
    const db = create();
    expect(await importIndexedOrg(text, db)).toBe(false);
    expect(await db.getById('sales', 'x')).toBeNull();
  });

  it('never removes a record and skips rows without an identifier', async () => {
    const db = create();
    await db.putOne('customers', { id: 'mine', orgId: ORG, data: { name: 'kept' } });
    await importIndexedOrg(
      {
        version: 1,
        orgId: ORG,
        exportedAt: new Date().toISOString(),
        meta: null,
        outbox: [{ kind: 'sale.create' }],
        kv: { customers: [{ orgId: ORG, data: {} }, { id: 'theirs', orgId: ORG, data: { name: 'added' } }] },
      },
      db,
    );
    expect((await db.getAll<{ name: string }>('customers', ORG)).map((c) => c.name).sort()).toEqual(['added', 'kept']);
  });

  it('lets an older snapshot fill gaps but never move the device back', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2025-02-01T10:00:00Z'));
    const older = {
      version: 1,
      orgId: ORG,
      exportedAt: '2025-02-01T09:00:00.000Z',
      meta: { ...newSyncMeta(ORG, LABEL), billSeq: 9, billSeqRetail: 30, cursor: 'old-cursor' },
      outbox: [
        row('confirmed', { status: 'PENDING' }),
        row('given-up', { status: 'DEAD', attempts: 8 }),
        row('only-in-snapshot'),
      ],
      kv: {
        sales: [
          { id: 's1', orgId: ORG, data: { v: 'snapshot' } },
          { id: 's2', orgId: ORG, data: { v: 'snapshot' } },
        ],
      },
    };

    const db = create();
    await db.setMeta({ ...newSyncMeta(ORG, LABEL), billSeq: 12, billSeqRetail: 4, cursor: 'new-cursor' });
    await db.enqueue(row('confirmed', { status: 'DONE' }));
    await db.enqueue(row('given-up', { status: 'DISMISSED', lastError: 'Dismissed on this device' }));
    await db.putOne('sales', { id: 's1', orgId: ORG, data: { v: 'device' } });
    await importIndexedOrg(older, db);

    const meta = (await db.getMeta(ORG)) as SyncMeta;
    expect(meta).toMatchObject({ cursor: 'new-cursor', billSeq: 12, billSeqRetail: 30, fiscalYear: LABEL });
    expect(await db.getById('outbox', 'confirmed')).toMatchObject({ status: 'DONE' });
    expect(await db.getById('outbox', 'given-up')).toMatchObject({ status: 'DISMISSED' });
    expect(await db.getById('outbox', 'only-in-snapshot')).toMatchObject({ status: 'PENDING' });
    expect(await db.getById('sales', 's1')).toEqual({ v: 'device' });
    expect(await db.getById('sales', 's2')).toEqual({ v: 'snapshot' });

    // A snapshot taken after the device's writes replaces them (except the final outbox states).
    const newer = {
      ...older,
      exportedAt: '2025-02-01T11:00:00.000Z',
      meta: { ...older.meta, billSeq: 3, cursor: 'newest-cursor' },
      outbox: [row('confirmed', { status: 'PENDING' })],
    };
    await importIndexedOrg(newer, db);
    expect(await db.getMeta(ORG)).toMatchObject({ cursor: 'newest-cursor', billSeq: 12 });
    expect(await db.getById('sales', 's1')).toEqual({ v: 'snapshot' });
    expect(await db.getById('outbox', 'confirmed')).toMatchObject({ status: 'DONE' });
  });

  it('keeps the counters of the current fiscal year when the two copies disagree on the year', async () => {
    const db = create();
    await db.setMeta({ ...newSyncMeta(ORG, '19-20'), billSeq: 500 });
    await importIndexedOrg(
      {
        version: 1,
        orgId: ORG,
        exportedAt: '2000-01-01T00:00:00.000Z',
        meta: { ...newSyncMeta(ORG, LABEL), billSeq: 4, billSeqRetail: 2 },
      },
      db,
    );
    expect(await db.getMeta(ORG)).toMatchObject({ fiscalYear: LABEL, billSeq: 4, billSeqRetail: 2 });
  });
});
