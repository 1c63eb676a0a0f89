import { MAX_OUTBOX_ATTEMPTS, type OutboxStatus } from '../outbox/outboxRow';
import { DB_BUSY_SYNC_MESSAGE, isDatabaseBusySyncError, isStockConflictError, stockRepairHint } from './syncErrorTexts';

export interface PushErrorClass {
  /** Another push may succeed without anything being repaired first. */
  retryable: boolean;
  /** The row must not be pushed again until the user acts. */
  terminal: boolean;
  /** What the cashier should do, shown instead of the server's text. */
  repairHint: string | null;
}

const NOT_ENOUGH_STOCK = 'not enough stock';
const mentionsNotEnoughStock = (message: unknown): boolean =>
  typeof message === 'string' && message.toLowerCase().includes(NOT_ENOUGH_STOCK);

/**
 * What a refused row means. A busy database and any non-stock failure are worth retrying as
 * they are. "Not enough stock" clears once stock is refreshed and quantities fixed. Any other
 * stock conflict means the device's figure is stale: a stock count ("stock.adjust") can never
 * win against it and is given up at once.
 */
export function classifyPushError(code: string | null | undefined, message: string | null | undefined, kind: string): PushErrorClass {
  const failure = { code, message };
  if (isDatabaseBusySyncError(failure)) return { retryable: true, terminal: false, repairHint: DB_BUSY_SYNC_MESSAGE };
  if (!isStockConflictError(failure)) return { retryable: true, terminal: false, repairHint: null };
  const repairHint = stockRepairHint(failure);
  if (mentionsNotEnoughStock(message)) return { retryable: true, terminal: false, repairHint };
  if (kind === 'stock.adjust') return { retryable: false, terminal: true, repairHint };
  return { retryable: true, terminal: false, repairHint };
}

export interface OutboxFailure {
  code?: string | null;
  message?: string | null;
  kind?: string;
  terminal?: boolean;
}

export interface NextOutboxState {
  status: Extract<OutboxStatus, 'ERROR' | 'DEAD'>;
  attempts: number;
}

/**
 * The row's state after a refused push. A terminal failure, or the cloud's own STOCK_CONFLICT
 * code without "not enough stock", gives the row up at once whatever its kind: pushing the same
 * change against moved stock can only fail again. Every other failure counts one attempt, and
 * the eighth gives the row up.
 */
export function nextOutboxFailure(attempts: unknown, failure: OutboxFailure): NextOutboxState {
  const staleStock = failure.code === 'STOCK_CONFLICT' && !mentionsNotEnoughStock(failure.message);
  if (failure.terminal === true || staleStock) return { status: 'DEAD', attempts: MAX_OUTBOX_ATTEMPTS };
  const counted = (typeof attempts === 'number' && Number.isFinite(attempts) ? attempts : 0) + 1;
  return { status: counted >= MAX_OUTBOX_ATTEMPTS ? 'DEAD' : 'ERROR', attempts: counted };
}
