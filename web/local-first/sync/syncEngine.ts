import { fetchBooksStatus } from '@/books/fetchBooksStatus';
import { assertClientIdFits, newOutboxRow, type OutboxRow } from '../outbox/outboxRow';
import type { LocalDbAdapter } from '../db/localDbAdapter';
import { stockIdentifiersOf } from '../outbox/stockIdentifiers';
import { isUnexplainedStockConflict } from '../outbox/isUnexplainedStockConflict';
import { fetchSyncChanges, pullDelta, pullFullCatalog, pullInventoryIds, type DeltaSources } from './pulls';
import { pushOutbox, type PushOutcome } from './pushOutbox';
import { refreshOutboxUi } from './refreshOutboxUi';
import { runSync, type RunState, type RunSyncOptions } from './runSync';
import { defaultSyncDeps, type SyncDeps } from './syncDeps';
import { isStockConflictError, NOT_ENOUGH_STOCK_HINT, STOCK_CONFLICT_MESSAGE } from './syncErrorTexts';
import type { ChangeManifest } from './syncWire';

/** A row's stored error is one of the stock-conflict sentences (the cloud's or the repair hints). */
export function isStockConflictText(text: string | null | undefined): boolean {
  if (typeof text !== 'string' || text === '') return false;
  return text === STOCK_CONFLICT_MESSAGE || text === NOT_ENOUGH_STOCK_HINT || isStockConflictError({ message: text });
}

/**
 * A stock count put back for retry goes out over the stock as the device now knows it (the
 * cloud's row with the device's other unconfirmed moves): its expected version is read again,
 * and it is queued anew after those moves.
 */
async function recountOver(db: LocalDbAdapter, orgId: string, row: OutboxRow): Promise<void> {
  const inventoryItemId = String(row.payload.inventoryItemId);
  const stock = await db.getById<Record<string, unknown>>('inventory', inventoryItemId);
  const version = typeof stock?.stockVersion === 'number' && Number.isFinite(stock.stockVersion) ? Math.trunc(stock.stockVersion) : null;
  if (!stock || version === null) {
    await db.resetOutboxForRetry(row.id);
    return;
  }
  await db.enqueue({
    ...row,
    payload: { ...row.payload, stockVersion: version },
    status: 'PENDING',
    attempts: 0,
    lastError: null,
  });
  await db.putOne('inventory', { id: inventoryItemId, orgId, data: { ...stock, quantity: row.payload.quantity, stockVersion: version + 1 } });
}

/** The operations of one page's synchronisation engine. */
export interface SyncEngine {
  readonly deps: SyncDeps;
  enqueueMutation(orgId: string, kind: string, payload: Record<string, unknown>, id?: string): Promise<string>;
  refreshOutboxUi(orgId: string): Promise<void>;
  runSync(orgId: string, options?: RunSyncOptions): Promise<void>;
  pushOutbox(orgId: string): Promise<PushOutcome | null>;
  pullFullCatalog(orgId: string): Promise<void>;
  pullDelta(orgId: string, sources?: DeltaSources): Promise<void>;
  fetchSyncChanges(orgId: string): Promise<ChangeManifest>;
  retryOutboxWithRepair(orgId: string, rowId: string): Promise<void>;
  saveLocalSale(orgId: string, sale: Record<string, unknown> & { id: string | number }): Promise<void>;
  isUnexplainedStockConflict(orgId: string, inventoryIds: readonly string[], kind: string): Promise<boolean>;
}

/**
 * An engine over the given surroundings (the page's own when none are given). Each engine has
 * its own run bookkeeping, as each page has: two windows of one device share the database but
 * not the throttle.
 */
export function createSyncEngine(overrides: Partial<SyncDeps> = {}): SyncEngine {
  const deps: SyncDeps = { ...defaultSyncDeps(), ...overrides };
  const state: RunState = { lastRunStartedAt: null };

  const engine: SyncEngine = {
    deps,
    async enqueueMutation(orgId, kind, payload, id = deps.newId()) {
      assertClientIdFits(id);
      if (typeof payload.clientId === 'string') assertClientIdFits(payload.clientId);
      await deps.db().enqueue(newOutboxRow(orgId, kind, payload, id, deps.now()));
      await refreshOutboxUi(deps, orgId);
      return id;
    },
    refreshOutboxUi: (orgId) => refreshOutboxUi(deps, orgId),
    runSync: (orgId, options) => runSync(deps, state, orgId, options),
    pushOutbox: (orgId) => pushOutbox(deps, orgId),
    pullFullCatalog: (orgId) => pullFullCatalog(deps, orgId),
    pullDelta: (orgId, sources) => pullDelta(deps, orgId, sources),
    fetchSyncChanges: (orgId) => fetchSyncChanges(deps, orgId),
    async retryOutboxWithRepair(orgId, rowId) {
      const db = deps.db();
      const row = (await db.listOutbox(orgId)).find((candidate) => candidate.id === rowId);
      if (!row) return;
      if (isStockConflictText(row.lastError)) {
        const ids = stockIdentifiersOf(row);
        if (ids.length > 0) await pullInventoryIds(deps, orgId, ids);
        else await pullFullCatalog(deps, orgId);
      }
      if (row.kind === 'stock.adjust' && typeof row.payload.inventoryItemId === 'string') {
        await recountOver(db, orgId, row);
      } else {
        await db.resetOutboxForRetry(rowId);
      }
      await engine.runSync(orgId, { force: true });
    },
    async saveLocalSale(orgId, sale) {
      await deps.db().putOne('sales', { id: String(sale.id), orgId, data: sale });
    },
    isUnexplainedStockConflict: (orgId, inventoryIds, kind) =>
      isUnexplainedStockConflict(orgId, inventoryIds, kind, deps.db()),
  };
  return engine;
}

let pageEngine: SyncEngine | null = null;

/** The page's one engine, created on first use. */
export function getSyncEngine(): SyncEngine {
  pageEngine ??= createSyncEngine(
    defaultSyncDeps((orgId) => {
      void fetchBooksStatus(orgId).catch(() => undefined);
    }),
  );
  return pageEngine;
}

/** Replaces the page's engine (tests); null makes a fresh one on next use. */
export function setSyncEngine(engine: SyncEngine | null): void {
  pageEngine = engine;
}
