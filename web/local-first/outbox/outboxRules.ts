import { MAX_OUTBOX_ATTEMPTS, STUCK_SYNCING_AFTER_MS, type OutboxRow, type OutboxSummary } from './outboxRow';

/**
 * A row still SYNCING 300,000 ms after its creation (or with a creation time that does not
 * parse). The age counts from creation, so an old row is stuck as soon as it is SYNCING.
 */
export function isStuckSyncing(status: string, createdAt: string | undefined, now: number = Date.now()): boolean {
  if (status !== 'SYNCING') return false;
  const created = typeof createdAt === 'string' ? Date.parse(createdAt) : Number.NaN;
  if (Number.isNaN(created)) return true;
  return now - created >= STUCK_SYNCING_AFTER_MS;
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
        summary.syncing += 1;
        if (isStuckSyncing(row.status, row.createdAt, now)) summary.stuck += 1;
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
