import { isRecord } from '../api/localRequest';
import { GOODWILL_REQUEST_FIELD } from '../writes/goodwillRequestField';
import type { SyncDeps } from './syncDeps';

export const GOODWILL_EXCHANGE_PATH = '/api/v1/shop/returns/goodwill-exchange';

type Row = Record<string, unknown>;

/**
 * Sends each goodwill exchange the device stored with its bill, once that bill's own change is
 * confirmed by the cloud (the cloud links the record to the bill, so it must have it first).
 * One that fails stays waiting and is tried again at the next run; the cloud keeps one per bill,
 * so a repeat after a lost answer records nothing twice.
 */
export async function sendWaitingGoodwillExchanges(deps: SyncDeps, orgId: string): Promise<void> {
  const db = deps.db();
  const waiting = (await db.getAll<Row>('returns', orgId)).filter((row) => isRecord(row) && row._pendingSync === true && isRecord(row[GOODWILL_REQUEST_FIELD]));
  if (waiting.length === 0) return;
  const outbox = new Map((await db.listOutbox(orgId)).map((row) => [row.id, row]));
  for (const record of waiting) {
    const request = record[GOODWILL_REQUEST_FIELD] as Row;
    const saleId = typeof request.linkedExchangeSaleId === 'string' ? request.linkedExchangeSaleId : '';
    const sale = outbox.get(saleId);
    if (!saleId || (sale && sale.status !== 'DONE')) continue;
    const id = String(record.id);
    try {
      const answer = await deps.fetch<unknown>(GOODWILL_EXCHANGE_PATH, {
        method: 'POST',
        headers: { 'Idempotency-Key': String(request.clientId ?? id) },
        body: JSON.stringify(request),
        timeoutMs: deps.timeouts.small,
      });
      // The cloud's record takes the waiting one's place (one record per bill either way).
      const confirmed: Row = isRecord(answer) ? { ...answer, id } : { ...record };
      delete confirmed._pendingSync;
      delete confirmed[GOODWILL_REQUEST_FIELD];
      await db.putOne('returns', { id, orgId, data: confirmed });
    } catch {
      // Still waiting: the next run sends it again.
    }
  }
}
