import {
  MAX_OUTBOX_ATTEMPTS,
  STUCK_SYNCING_AFTER_MS,
  syncingReferenceOf,
  type OutboxRow,
  type OutboxSummary,
} from './outboxRow';

/**
 * A row still SYNCING 300,000 ms after `since` (when it entered SYNCING; for rows that did not
 * record it, their creation), with a time that does not parse, or while the clock reads
 * earlier than that time (it was set back): the push that took it was cut off.
 */
export function isStuckSyncing(status: string, since: string | undefined, now: number = Date.now()): boolean {
  if (status !== 'SYNCING') return false;
  const at = typeof since === 'string' ? Date.parse(since) : Number.NaN;
  if (Number.isNaN(at)) return true;
  return now < at || now - at >= STUCK_SYNCING_AFTER_MS;
}

/** `isStuckSyncing` of a stored row, measured from the moment it entered SYNCING. */
export function isStuckSyncingRow(row: Pick<OutboxRow, 'status' | 'createdAt' | 'syncingSince'>, now: number = Date.now()): boolean {
  return isStuckSyncing(row.status, syncingReferenceOf(row), now);
}

/** `isRetryableOutboxStatus` of a stored row. */
export function isRetryableOutboxRow(
  row: Pick<OutboxRow, 'status' | 'attempts' | 'createdAt' | 'syncingSince'>,
  now: number = Date.now(),
): boolean {
  return isRetryableOutboxStatus(row.status, row.attempts ?? 0, syncingReferenceOf(row), now);
}

/** Whether a push may take the row now. */
export function isRetryableOutboxStatus(
  status: string,
  attempts: number = 0,
  createdAt?: string,
  now: number = Date.now(),
): boolean {
  switch (status) {
    case 'DEAD':
    case 'DONE':
    case 'DISMISSED':
      return false;
    case 'SYNCING':
      return createdAt !== undefined && isStuckSyncing(status, createdAt, now);
    case 'PENDING':
    case 'ERROR':
      return (Number.isFinite(attempts) ? attempts : 0) < MAX_OUTBOX_ATTEMPTS;
    default:
      return false;
  }
}

export function summarizeOutboxRows(rows: readonly OutboxRow[], now: number = Date.now()): OutboxSummary {
  const summary: OutboxSummary = { pending: 0, error: 0, dead: 0, stuck: 0, syncing: 0 };
  for (const row of rows) {
    switch (row.status) {
      case 'DEAD':
        summary.dead += 1;
        break;
      case 'SYNCING':
        // On its way but not confirmed: it still waits, so nothing reads as synced meanwhile.
        summary.pending += 1;
        summary.syncing += 1;
        if (isStuckSyncingRow(row, now)) summary.stuck += 1;
        break;
      case 'ERROR':
        summary.error += 1;
        if ((row.attempts ?? 0) < MAX_OUTBOX_ATTEMPTS) summary.pending += 1;
        break;
      case 'PENDING':
        summary.pending += 1;
        break;
      default:
        break;
    }
  }
  return summary;
}
