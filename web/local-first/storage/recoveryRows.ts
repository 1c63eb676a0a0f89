/** Which outbox rows the recovery list shows, in which groups, and what may be done with them. */
import { classifyOutboxErrorClass, OUTBOX_ERROR_CLASSES, outboxErrorClassLabel, type OutboxErrorClass } from '../outbox/outboxErrorClass';
import type { OutboxRow } from '../outbox/outboxRow';
import { isRetryableOutboxRow } from '../outbox/outboxRules';
import { sanitizeShopSyncError } from '../sync/syncErrorTexts';

export interface RecoveryGroup {
  cls: OutboxErrorClass;
  heading: string;
  rows: OutboxRow[];
}

/** A failed row the user can put back to waiting. */
export function isRepairable(row: Pick<OutboxRow, 'status'>): boolean {
  return row.status === 'ERROR' || row.status === 'DEAD';
}

/** The rows worth showing: failed ones and any that may still be pushed. */
export function recoveryRows(rows: readonly OutboxRow[], now: number = Date.now()): OutboxRow[] {
  return rows.filter((row) => isRepairable(row) || isRetryableOutboxRow(row, now));
}

export function groupRecoveryRows(rows: readonly OutboxRow[]): RecoveryGroup[] {
  return OUTBOX_ERROR_CLASSES.map((cls) => {
    const members = rows.filter((row) => classifyOutboxErrorClass(row) === cls);
    return { cls, heading: `${outboxErrorClassLabel(cls)} (${members.length})`, rows: members };
  }).filter((group) => group.rows.length > 0);
}

/** "Retry all repairable" is offered only when there is more than one to retry. */
export function offersRetryAll(rows: readonly OutboxRow[]): boolean {
  return rows.filter(isRepairable).length > 1;
}

/** The row's error as the user should read it. */
export function rowErrorText(row: Pick<OutboxRow, 'lastError'>): string | null {
  const stored = typeof row.lastError === 'string' && row.lastError !== '' ? row.lastError : null;
  if (stored === null) return null;
  return sanitizeShopSyncError({ message: stored }) ?? stored;
}
