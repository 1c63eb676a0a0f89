import { beforeEach, describe, expect, it } from 'vitest';
import { ApiClientError } from '@/foundation/api';
import { newSyncMeta } from '../db/syncMeta';
import { newOutboxRow, type OutboxRow } from '../outbox/outboxRow';
import { FakeSyncCloud, openTestWindow, type TestWindow } from './fakeSyncCloud.testkit';

const ORG = 'org-1';
const LONG_ID = 'c'.repeat(105);

let cloud: FakeSyncCloud;
let win: TestWindow;

beforeEach(async () => {
  cloud = new FakeSyncCloud();
  // The cloud refuses a whole push whose changes carry an identifier it cannot take.
  cloud.refuseBatch = (items) =>
    items.some((item) => item.id.length > 100)
      ? new ApiClientError(400, 'VALIDATION_ERROR', 'Each change needs an id and a kind')
      : null;
  win = openTestWindow(cloud);
  await win.db.setMeta({ ...newSyncMeta(ORG, '25-26'), catalogSynced: true, cursor: '2025-06-01T09:00:00.000Z' });
});

const rowOf = async (id: string) => (await win.db.getById<OutboxRow>('outbox', id))!;

describe('a push the cloud refuses as a whole', () => {
  it('is split until the row it refuses is alone and given up; the others sync', async () => {
    // Queued before the writers checked the identifier's length.
    const bad = LONG_ID;
    await win.db.enqueue(newOutboxRow(ORG, 'customer.upsert', { name: 'Ravi Kumar' }, bad, win.clock.now));
    const sales: string[] = [];
    for (let n = 0; n < 5; n += 1) sales.push(await win.engine.enqueueMutation(ORG, 'sale.create', { items: [] }));
    await win.engine.runSync(ORG, { force: true });

    expect(await rowOf(bad)).toMatchObject({ status: 'DEAD', attempts: 8, lastError: 'Each change needs an id and a kind' });
    for (const id of sales) expect(await rowOf(id)).toMatchObject({ status: 'DONE' });
    expect([...cloud.applied.keys()].sort()).toEqual([...sales].sort());
    expect(win.deps.store.getState()).toMatchObject({ deadCount: 1, pending: 0 });
  });

  it('counts an attempt on a lone row refused with the whole request, not a network failure', async () => {
    const id = await win.engine.enqueueMutation(ORG, 'sale.create', { items: [] });
    cloud.failNext('/api/v1/sync/push', new ApiClientError(409, 'CONFLICT', 'Refused'));
    await win.engine.pushOutbox(ORG).catch(() => undefined);
    expect(await rowOf(id)).toMatchObject({ status: 'DEAD', attempts: 8 });

    const other = await win.engine.enqueueMutation(ORG, 'sale.create', { items: [] });
    cloud.failNext('/api/v1/sync/push');
    await win.engine.pushOutbox(ORG).catch(() => undefined);
    expect(await rowOf(other)).toMatchObject({ status: 'PENDING', attempts: 0 });
  });

  it.each([
    ['an expired session', 401],
    ['too many requests', 429],
  ])('leaves the rows waiting on %s', async (_what, status) => {
    const id = await win.engine.enqueueMutation(ORG, 'sale.create', { items: [] });
    cloud.failNext('/api/v1/sync/push', new ApiClientError(status, 'X', 'Try later'));
    await win.engine.pushOutbox(ORG).catch(() => undefined);
    expect(await rowOf(id)).toMatchObject({ status: 'PENDING', attempts: 0 });
  });
});

describe('a client identifier the cloud cannot take', () => {
  it('is refused by the writers before anything is stored', async () => {
    await expect(win.engine.enqueueMutation(ORG, 'customer.upsert', { name: 'A' }, LONG_ID)).rejects.toThrow(/100 characters/);
    expect(await win.db.listOutbox(ORG)).toEqual([]);
  });
});
