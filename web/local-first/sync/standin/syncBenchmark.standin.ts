// Sync throughput on loopback, on demand: KX_FULL=1 (or KX_SYNC_BENCH=1) with the sync suite.
// Draining 1,000 queued changes in batches against one change per request, and applying a
// 10,000-row catalogue pull (fetched in pages, and the local write alone).
import { beforeAll, describe, expect, it } from 'vitest';
import { pushOutbox } from '../pushOutbox';
import { requestPush } from '../syncEndpoints';
import { storePulledPage } from '../storePulledPage';
import { pullPageSchema } from '../syncWire';
import { cloud, DEMO_SHOP_ID, newDevice, openShellWindow, signInAsShell, type ShellWindow } from './standInCloud';

const ORG = DEMO_SHOP_ID;
const RUN = process.env.KX_FULL === '1' || process.env.KX_SYNC_BENCH === '1';
const CHANGES = 1000;
const PULL_ROWS = 10_000;

const perSecond = (count: number, ms: number) => Math.round((count / ms) * 1000);

async function queue(win: ShellWindow, count: number): Promise<void> {
  for (let i = 0; i < count; i += 1) {
    await win.engine.enqueueMutation(ORG, 'expense.create', { amountRupees: 10 + i, name: `Tea ${i}` });
  }
}

describe.runIf(RUN)('sync benchmark', () => {
  beforeAll(async () => {
    await cloud.reset();
    await signInAsShell();
  });

  it(`drains ${CHANGES} changes: batches of 50 against one change per request`, async () => {
    const batched = openShellWindow(newDevice());
    await queue(batched, CHANGES);
    let started = performance.now();
    while ((await batched.db.pendingCount(ORG)) > 0) await pushOutbox(batched.deps, ORG);
    const batchedMs = performance.now() - started;

    const single = openShellWindow(newDevice());
    await queue(single, CHANGES);
    started = performance.now();
    for (const row of await single.db.pendingOutbox(ORG)) {
      await single.db.markOutbox(row.id, 'SYNCING', null, row.attempts);
      const answer = await requestPush(single.deps, null, [{ id: row.id, kind: row.kind, payload: row.payload }]);
      expect(answer.results[0]?.status).toBe('applied');
      await single.db.markOutbox(row.id, 'DONE', null, row.attempts);
    }
    const singleMs = performance.now() - started;

    console.log(
      `drain ${CHANGES} changes: batched ${Math.round(batchedMs)} ms (${perSecond(CHANGES, batchedMs)}/s), ` +
        `one per request ${Math.round(singleMs)} ms (${perSecond(CHANGES, singleMs)}/s)`,
    );
    expect((await cloud.summary()).kinds['expense.create']?.records).toBe(2 * CHANGES);
  });

  it(`applies a ${PULL_ROWS}-row pull`, async () => {
    await cloud.seedInventory(PULL_ROWS);
    const win = openShellWindow(newDevice());
    let started = performance.now();
    await win.engine.pullFullCatalog(ORG);
    const pullMs = performance.now() - started;
    expect((await win.db.getAll<{ id: string }>('inventory', ORG)).filter((row) => row.id.startsWith('inv-'))).toHaveLength(PULL_ROWS);

    const rows = await win.db.getAll<Record<string, unknown> & { id: string }>('inventory', ORG);
    const fresh = openShellWindow(newDevice());
    const page = pullPageSchema.parse({ cursor: '2025-06-01T10:00:00.000Z', inventory: rows });
    started = performance.now();
    await storePulledPage(fresh.deps, ORG, page);
    const storeMs = performance.now() - started;

    console.log(
      `pull ${PULL_ROWS} rows: fetched in pages and stored ${Math.round(pullMs)} ms (${perSecond(PULL_ROWS, pullMs)} rows/s), ` +
        `stored alone ${Math.round(storeMs)} ms (${perSecond(PULL_ROWS, storeMs)} rows/s)`,
    );
  });
});
