import { IDBFactory } from 'fake-indexeddb';
import { describe, expect, it } from 'vitest';
import type { OutboxRow } from '../outbox/outboxRow';
import { createDesktopStoreAdapter } from './desktopStoreAdapter';
import { FakeShopShell } from './fakeShopShell.testkit';
import { createIndexedDbAdapter } from './indexedDbAdapter';
import { BATCH_ONE_ORG_TEXT, type LocalDbAdapter, type WriteBatch } from './localDbAdapter';
import { createMemoryLocalDb } from './memoryLocalDb';
import { newSyncMeta } from './syncMeta';

/**
 * The one contract every adapter keeps. Each implementation runs the same cases: the
 * browser-side IndexedDB adapter, the memory adapter, and the desktop store adapter over
 * IndexedDB with a fake shell behind its bridge.
 */
const adapters: [string, () => LocalDbAdapter][] = [
  ['indexeddb', () => createIndexedDbAdapter({ indexedDB: new IDBFactory() })],
  ['memory', () => createMemoryLocalDb()],
  [
    'desktop-sql',
    () =>
      createDesktopStoreAdapter({
        env: new FakeShopShell().env,
        browser: createIndexedDbAdapter({ indexedDB: new IDBFactory() }),
        page: { document: null, window: null },
      }),
  ],
];

const ORG = 'org-a';
const OTHER = 'org-b';
const minutesAgo = (n: number) => new Date(Date.now() - n * 60_000).toISOString();

function outboxRow(id: string, fields: Partial<OutboxRow> = {}): OutboxRow {
  return {
    id,
    orgId: ORG,
    kind: 'sale.create',
    payload: { clientId: id },
    status: 'PENDING',
    createdAt: minutesAgo(1),
    attempts: 0,
    ...fields,
  };
}

describe.each(adapters)('LocalDbAdapter contract: %s', (name, create) => {
  it('has its name and becomes ready', async () => {
    const db = create();
    expect(db.name).toBe(name);
    await expect(db.ready).resolves.toBeUndefined();
  });

  it('keeps one meta record per organisation, keyed by the organisation', async () => {
    const db = create();
    expect(await db.getMeta(ORG)).toBeNull();
    await db.setMeta({ ...newSyncMeta(ORG, '24-25'), id: 'something-else', billSeq: 3 });
    await db.setMeta({ ...newSyncMeta(OTHER, '24-25'), billSeq: 9 });

    const meta = await db.getMeta(ORG);
    expect(meta).toEqual({ ...newSyncMeta(ORG, '24-25'), id: ORG, billSeq: 3 });
    // Read by identifier, a record without "data" comes back whole.
    expect(await db.getById('meta', ORG)).toEqual(meta);
  });

  it('stores wrapper rows per organisation and answers their data', async () => {
    const db = create();
    await db.putAll('sales', [
      { id: 's1', orgId: ORG, data: { id: 's1', total: 100 } },
      { id: 's2', orgId: ORG, data: { id: 's2', total: 200 } },
      { id: 's3', orgId: OTHER, data: { id: 's3', total: 300 } },
    ]);
    await db.putOne('sales', { id: 's1', orgId: ORG, data: { id: 's1', total: 150 } });
    await db.putAll('customers', []);

    const sales = await db.getAll<{ id: string; total: number }>('sales', ORG);
    expect(sales.sort((a, b) => a.id.localeCompare(b.id))).toEqual([
      { id: 's1', total: 150 },
      { id: 's2', total: 200 },
    ]);
    expect(await db.getById('sales', 's3')).toEqual({ id: 's3', total: 300 });
    expect(await db.getById('sales', 'missing')).toBeNull();
    expect(await db.getAll('customers', ORG)).toEqual([]);
  });

  it('hands out copies: changing what was read or written changes nothing stored', async () => {
    const db = create();
    const data = { id: 'c1', name: 'Asha' };
    await db.putOne('customers', { id: 'c1', orgId: ORG, data });
    data.name = 'changed after writing';
    const read = await db.getById<{ name: string }>('customers', 'c1');
    if (read) read.name = 'changed after reading';
    expect(await db.getById('customers', 'c1')).toEqual({ id: 'c1', name: 'Asha' });
  });

  it('orders and filters the outbox as the push and the pages need it', async () => {
    const db = create();
    const rows = [
      outboxRow('old-pending', { createdAt: minutesAgo(30) }),
      outboxRow('new-pending', { createdAt: minutesAgo(1) }),
      outboxRow('error-retryable', { status: 'ERROR', attempts: 7, createdAt: minutesAgo(20) }),
      outboxRow('error-spent', { status: 'ERROR', attempts: 8, createdAt: minutesAgo(19) }),
      outboxRow('syncing-fresh', { status: 'SYNCING', createdAt: minutesAgo(2) }),
      outboxRow('syncing-stuck', { status: 'SYNCING', createdAt: minutesAgo(6) }),
      outboxRow('dead', { status: 'DEAD', attempts: 8, createdAt: minutesAgo(10) }),
      outboxRow('done', { status: 'DONE', createdAt: minutesAgo(40) }),
      outboxRow('dismissed', { status: 'DISMISSED', createdAt: minutesAgo(41) }),
      outboxRow('other-org', { orgId: OTHER }),
    ];
    // Queued in the order the device made them; the queue keeps that order, not the clock's.
    const made = [...rows].sort((a, b) => (a.createdAt < b.createdAt ? -1 : a.createdAt > b.createdAt ? 1 : 0));
    for (const row of made) await db.enqueue(row);

    expect((await db.pendingOutbox(ORG)).map((r) => r.id)).toEqual([
      'old-pending',
      'error-retryable',
      'syncing-stuck',
      'new-pending',
    ]);
    expect(await db.pendingCount(ORG)).toBe(4);
    expect((await db.listOutbox(ORG)).map((r) => r.id)).toEqual([
      'new-pending',
      'syncing-fresh',
      'syncing-stuck',
      'dead',
      'error-spent',
      'error-retryable',
      'old-pending',
      'dismissed',
    ]);
    expect(await db.outboxSummary(ORG)).toEqual({ pending: 5, error: 2, dead: 1, stuck: 1, syncing: 2 });
    expect(await db.getById('outbox', 'old-pending')).toEqual({ ...rows[0], seq: 3 });
  });

  it('marks, resets, dismisses and recovers outbox rows', async () => {
    const db = create();
    await db.enqueue(outboxRow('r1', { status: 'SYNCING', attempts: 2 }));
    await db.enqueue(outboxRow('r2', { status: 'SYNCING', attempts: 5, createdAt: minutesAgo(6) }));
    await db.enqueue(outboxRow('r3', { status: 'SYNCING', createdAt: 'not a time' }));

    await db.markOutbox('r1', 'ERROR', 'Push failed');
    expect(await db.getById('outbox', 'r1')).toMatchObject({ status: 'ERROR', lastError: 'Push failed', attempts: 2 });
    await db.markOutbox('r1', 'DEAD', undefined, 8);
    expect(await db.getById('outbox', 'r1')).toMatchObject({ status: 'DEAD', lastError: null, attempts: 8 });
    await db.resetOutboxForRetry('r1');
    expect(await db.getById('outbox', 'r1')).toMatchObject({ status: 'PENDING', lastError: null, attempts: 0 });
    await db.dismissOutbox('r1');
    expect(await db.getById('outbox', 'r1')).toMatchObject({ status: 'DISMISSED', lastError: 'Dismissed on this device' });

    expect(await db.recoverStuckSyncing(ORG)).toBe(2);
    expect(await db.getById('outbox', 'r2')).toMatchObject({
      status: 'PENDING',
      lastError: 'Recovered from stuck sync',
      attempts: 5,
    });
    expect(await db.getById('outbox', 'r3')).toMatchObject({ status: 'PENDING' });
    expect(await db.recoverStuckSyncing(ORG)).toBe(0);

    // An identifier that exists nowhere changes nothing.
    await db.markOutbox('nowhere', 'DONE');
    await db.resetOutboxForRetry('nowhere');
    expect(await db.getById('outbox', 'nowhere')).toBeNull();
  });

  it('applies concurrent meta changes one after the other, never from the same record', async () => {
    const db = create();
    const changes = Array.from({ length: 40 }, () =>
      db.updateMeta(ORG, (current) => {
        const meta = current ?? newSyncMeta(ORG, '24-25');
        return { ...meta, billSeq: meta.billSeq + 1 };
      }),
    );
    const results = await Promise.all(changes);
    expect(new Set(results.map((meta) => meta?.billSeq)).size).toBe(40);
    expect((await db.getMeta(ORG))?.billSeq).toBe(40);
    // A change that answers null leaves the record as it is.
    expect(await db.updateMeta(ORG, () => null)).toMatchObject({ billSeq: 40 });
    expect(await db.updateMeta(OTHER, () => null)).toBeNull();
  });

  it('stores a batch of records and outbox rows together, or none of it', async () => {
    const db = create();
    await db.putOne('inventory', { id: 'i1', orgId: ORG, data: { id: 'i1', quantity: 5 } });
    let seen: readonly unknown[] = [];
    await db.writeBatch(ORG, [{ store: 'inventory', id: 'i1' }, { store: 'sales', id: 's1' }, { store: 'outbox', id: 's0' }], (current) => {
      seen = current;
      return {
        rows: [
          { store: 'sales', row: { id: 's1', orgId: ORG, data: { id: 's1' } } },
          { store: 'inventory', row: { id: 'i1', orgId: ORG, data: { id: 'i1', quantity: 4 } } },
        ],
        outbox: [outboxRow('s1')],
      };
    });
    expect(seen).toEqual([{ id: 'i1', quantity: 5 }, null, null]);
    expect(await db.getById('sales', 's1')).toEqual({ id: 's1' });
    expect(await db.getById('outbox', 's1')).toMatchObject({ id: 's1', status: 'PENDING' });

    const failing: [string, () => WriteBatch, string | null][] = [
      // An outbox row the store cannot key fails the write after the sale and stock were put.
      ['unkeyed row', () => ({
        rows: [
          { store: 'sales', row: { id: 's2', orgId: ORG, data: { id: 's2' } } },
          { store: 'inventory', row: { id: 'i1', orgId: ORG, data: { id: 'i1', quantity: 3 } } },
        ],
        outbox: [outboxRow(undefined as unknown as string)],
      }), null],
      ['another organisation', () => ({
        rows: [{ store: 'sales', row: { id: 's2', orgId: ORG, data: { id: 's2' } } }],
        outbox: [outboxRow('s2', { orgId: OTHER })],
      }), BATCH_ONE_ORG_TEXT],
      ['builder throws', () => {
        throw new Error('no room');
      }, 'no room'],
    ];
    for (const [, build, text] of failing) {
      const attempt = db.writeBatch(ORG, [{ store: 'inventory', id: 'i1' }], build);
      if (text === null) await expect(attempt).rejects.toBeDefined();
      else await expect(attempt).rejects.toThrow(text);
    }
    expect(await db.getById('sales', 's2')).toBeNull();
    expect(await db.getById('inventory', 'i1')).toEqual({ id: 'i1', quantity: 4 });
    expect((await db.listOutbox(ORG)).map((row) => row.id)).toEqual(['s1']);
  });
});
