import { isUnexplainedStockConflict } from '../outbox/isUnexplainedStockConflict';
import { isApiClientError, type ApiClientError } from '@/foundation/api';
import { PUSH_BATCH_SIZE } from '../outbox/outboxKinds';
import { MAX_OUTBOX_ATTEMPTS, type OutboxRow } from '../outbox/outboxRow';
import { stockIdentifiersOf } from '../outbox/stockIdentifiers';
import { classifyPushError, nextOutboxFailure } from './classifyPushError';
import { refreshOutboxUi } from './refreshOutboxUi';
import type { SyncDeps } from './syncDeps';
import { requestPush } from './syncEndpoints';
import { isStockConflictError, sanitizeShopSyncError, STOCK_CONFLICT_MESSAGE } from './syncErrorTexts';
import { pullInventoryIds } from './pulls';
import { PUSH_APPLIED_STATUSES, type AffectedIds, type PushAnswer, type PushResult } from './syncWire';

export const PUSH_FAILED_TEXT = 'Push failed';

export interface PushOutcome {
  /** What the server changed, as its answer said; null when it said nothing. */
  affected: AffectedIds | null;
}

/** The local sale a "sale.create" row carries: the payload's `clientId`, else the row's own. */
export function saleIdOf(row: Pick<OutboxRow, 'id' | 'payload'>): string {
  const clientId = row.payload?.clientId;
  return typeof clientId === 'string' ? clientId : row.id;
}

/**
 * Whether the stored row is still the one that was pushed. A writer may have replaced it (the
 * same identifier, a new payload) while the request was out; the answer speaks of the old
 * payload and must not settle the new one, which waits for its own push.
 */
async function stillThePushedRow(deps: SyncDeps, pushed: OutboxRow): Promise<boolean> {
  const stored = await deps.db().getById<OutboxRow>('outbox', pushed.id);
  return (
    stored !== null &&
    stored.createdAt === pushed.createdAt &&
    stored.kind === pushed.kind &&
    JSON.stringify(stored.payload) === JSON.stringify(pushed.payload)
  );
}

async function settleApplied(deps: SyncDeps, orgId: string, row: OutboxRow, result: PushResult): Promise<void> {
  const db = deps.db();
  await db.markOutbox(row.id, 'DONE', null, row.attempts ?? 0);
  if (row.kind !== 'sale.create') return;
  const saleId = saleIdOf(row);
  const sale = await db.getById<Record<string, unknown>>('sales', saleId);
  if (!sale) return;
  const confirmed: Record<string, unknown> = { ...sale };
  delete confirmed._pendingSync;
  if (typeof result.billNumber === 'string' && result.billNumber !== '') confirmed.billNumber = result.billNumber;
  await db.putOne('sales', { id: saleId, orgId, data: confirmed });
}

/** Settles one refused row; answers its stock rows when the refusal was a stock conflict. */
async function settleRefused(deps: SyncDeps, orgId: string, row: OutboxRow, result: PushResult): Promise<string[] | null> {
  const code = result.code ?? null;
  const message = result.error ?? null;
  const stockIds = stockIdentifiersOf(row);
  if (stockIds.length > 0) {
    // The device's figures for these rows are what the cloud refused: refresh them at once.
    await pullInventoryIds(deps, orgId, stockIds).catch(() => undefined);
  }
  const verdict = classifyPushError(code, message, row.kind);
  const conflict = isStockConflictError({ code, message });
  const terminal =
    conflict && row.kind === 'stock.adjust'
      ? await isUnexplainedStockConflict(orgId, stockIds, row.kind, deps.db())
      : verdict.terminal;
  const next = nextOutboxFailure(row.attempts, { code, message, kind: row.kind, terminal });
  const text = verdict.repairHint ?? sanitizeShopSyncError({ code, message }, deps.isOnline) ?? (message || PUSH_FAILED_TEXT);
  await deps.db().markOutbox(row.id, next.status, text, next.attempts);
  return conflict ? stockIds : null;
}

/**
 * The cloud refused the request itself (4xx), not for the session, a time-out or a rate
 * limit: sending the same rows again would be refused again.
 */
function isWholeBatchRefusal(failure: unknown): failure is ApiClientError {
  return isApiClientError(failure) && failure.status >= 400 && failure.status < 500 && !TRANSIENT_REFUSALS.includes(failure.status);
}
const TRANSIENT_REFUSALS: readonly number[] = [401, 403, 408, 425, 429];

/**
 * Sends rows already marked SYNCING and answers the cloud's results. A request the cloud
 * refuses as a whole counts an attempt on its rows and is split in halves, sent again each,
 * until the row it refuses is alone: that row is given up by itself and the others go on.
 * Any other failure returns the rows to waiting, attempts unchanged, and fails the push.
 */
async function sendBatch(deps: SyncDeps, deviceId: string | null, rows: OutboxRow[]): Promise<PushAnswer> {
  const db = deps.db();
  try {
    return await requestPush(
      deps,
      deviceId,
      rows.map((row) => ({ id: row.id, kind: row.kind, payload: row.payload })),
    );
  } catch (failure) {
    if (!isWholeBatchRefusal(failure)) {
      for (const row of rows) {
        if (await stillThePushedRow(deps, row)) await db.markOutbox(row.id, 'PENDING', null, row.attempts ?? 0);
      }
      throw failure;
    }
    if (rows.length === 1) {
      const [row] = rows as [OutboxRow];
      const text = sanitizeShopSyncError({ code: failure.code, message: failure.message }, deps.isOnline) ?? PUSH_FAILED_TEXT;
      if (await stillThePushedRow(deps, row)) await db.markOutbox(row.id, 'DEAD', text, MAX_OUTBOX_ATTEMPTS);
      return { results: [], affected: null };
    }
    const counted = rows.map((row) => ({ ...row, attempts: (row.attempts ?? 0) + 1 }));
    for (const row of counted) {
      if (await stillThePushedRow(deps, row)) await db.markOutbox(row.id, 'SYNCING', null, row.attempts);
    }
    const middle = Math.ceil(counted.length / 2);
    const first = await sendBatch(deps, deviceId, counted.slice(0, middle));
    const second = await sendBatch(deps, deviceId, counted.slice(middle));
    const inventoryIds = [...(first.affected?.inventoryIds ?? []), ...(second.affected?.inventoryIds ?? [])];
    return {
      results: [...first.results, ...second.results],
      affected: first.affected || second.affected ? { ...first.affected, ...second.affected, inventoryIds } : null,
    };
  }
}

/**
 * One push: the oldest waiting rows (at most 50) go to the cloud in one request and each row
 * takes the fate its own result gives it. A row leaves the queue (DONE) only on the cloud's
 * "applied" or "duplicate"; a row without a result stays SYNCING until the stuck recovery
 * returns it. A failed request returns every row to waiting, attempts unchanged, and fails.
 * Answers null when nothing was waiting.
 */
export async function pushOutbox(deps: SyncDeps, orgId: string): Promise<PushOutcome | null> {
  const db = deps.db();
  await db.recoverStuckSyncing(orgId);
  const waiting = await db.pendingOutbox(orgId);
  if (waiting.length === 0) {
    await refreshOutboxUi(deps, orgId);
    return null;
  }
  const batch = waiting.slice(0, PUSH_BATCH_SIZE);
  for (const row of batch) await db.markOutbox(row.id, 'SYNCING', null, row.attempts ?? 0);

  const deviceId = (await db.getMeta(orgId))?.deviceId ?? null;
  const answer = await sendBatch(deps, deviceId, batch);

  const open = new Map(batch.map((row) => [row.id, row]));
  const conflictIds: string[] = [];
  let conflict = false;
  for (const result of answer.results) {
    const row = open.get(result.id);
    if (!row) continue;
    open.delete(result.id);
    if (!(await stillThePushedRow(deps, row))) continue;
    if (PUSH_APPLIED_STATUSES.includes(result.status)) {
      await settleApplied(deps, orgId, row, result);
    } else {
      const ids = await settleRefused(deps, orgId, row, result);
      if (ids) {
        conflict = true;
        conflictIds.push(...ids);
      }
    }
  }

  if (conflict) {
    const state = deps.store.getState();
    state.setStockConflict(true);
    state.setError(STOCK_CONFLICT_MESSAGE);
    state.setConnection('error');
    await pullInventoryIds(deps, orgId, [...new Set(conflictIds)]).catch(() => undefined);
  }
  await refreshOutboxUi(deps, orgId);
  return { affected: answer.affected ?? null };
}
