/**
 * One queued change of the device, waiting to reach the cloud. Its `id` is the writer's
 * client identifier, which the server de-duplicates on, so a row pushed twice is applied once.
 */
export const OUTBOX_STATUSES = ['PENDING', 'SYNCING', 'DONE', 'ERROR', 'DEAD', 'DISMISSED'] as const;
export type OutboxStatus = (typeof OUTBOX_STATUSES)[number];

export interface OutboxRow {
  id: string;
  orgId: string;
  kind: string;
  payload: Record<string, unknown>;
  status: OutboxStatus;
  /** ISO time of enqueueing; rows are ordered by plain text comparison of it. */
  createdAt: string;
  attempts: number;
  lastError?: string | null;
  /**
   * The device's own order of its changes (from `SyncMeta.outboxSeq`), given when the row is
   * queued. Rows are sent in this order, not by `createdAt`, which follows the wall clock and
   * may run backwards. Rows queued before the device kept an order have none and go first.
   */
  seq?: number;
  /** ISO time at which the row last entered SYNCING; only while it is SYNCING. */
  syncingSince?: string;
}

/** The time a SYNCING row is measured from: when it entered SYNCING, else (older rows) its creation. */
export function syncingReferenceOf(row: Pick<OutboxRow, 'createdAt' | 'syncingSince'>): string | undefined {
  return typeof row.syncingSince === 'string' ? row.syncingSince : row.createdAt;
}

const seqOf = (row: Pick<OutboxRow, 'seq'>): number | null =>
  typeof row.seq === 'number' && Number.isFinite(row.seq) ? row.seq : null;

/** Oldest change first: by the device's sequence; rows without one before all others, by `createdAt`. */
export function compareOutboxOrder(a: Pick<OutboxRow, 'seq' | 'createdAt'>, b: Pick<OutboxRow, 'seq' | 'createdAt'>): number {
  const x = seqOf(a);
  const y = seqOf(b);
  if (x !== null && y !== null && x !== y) return x - y;
  if (x === null && y !== null) return -1;
  if (x !== null && y === null) return 1;
  const p = String(a.createdAt ?? '');
  const q = String(b.createdAt ?? '');
  return p < q ? -1 : p > q ? 1 : 0;
}

/**
 * A change as it enters the queue: waiting, never tried, stamped with its enqueueing time. The
 * payload keeps its own `clientId` when it has one as text, else carries the row's.
 */
export function newOutboxRow(orgId: string, kind: string, payload: Record<string, unknown>, id: string, now: number): OutboxRow {
  return {
    id,
    orgId,
    kind,
    payload: typeof payload.clientId === 'string' ? payload : { ...payload, clientId: id },
    status: 'PENDING',
    createdAt: new Date(now).toISOString(),
    attempts: 0,
  };
}

/** Counts of the outbox that the status pill, the banner and the Storage & Sync page show. */
export interface OutboxSummary {
  pending: number;
  error: number;
  dead: number;
  stuck: number;
  syncing: number;
}

/** A row left SYNCING this long after its creation was cut off mid-push. */
export const STUCK_SYNCING_AFTER_MS = 300_000;

/** Failed pushes after which a row is given up (DEAD) until the user retries it. */
export const MAX_OUTBOX_ATTEMPTS = 8;

/** Statuses a row never leaves by itself: the cloud confirmed it, or the user gave it up. */
export const FINAL_OUTBOX_STATUSES: readonly OutboxStatus[] = ['DONE', 'DISMISSED'];

export const RECOVERED_FROM_STUCK_TEXT = 'Recovered from stuck sync';
export const DISMISSED_ON_DEVICE_TEXT = 'Dismissed on this device';

/** The longest client identifier the cloud takes; a longer one would make it refuse the whole push. */
export const MAX_CLIENT_ID_LENGTH = 100;

export const CLIENT_ID_TOO_LONG_TEXT = `A change identifier may have at most ${MAX_CLIENT_ID_LENGTH} characters.`;

/** Refuses a change whose identifier the cloud could never take, before anything is stored. */
export function assertClientIdFits(id: string): void {
  if (id.length > MAX_CLIENT_ID_LENGTH) throw new Error(CLIENT_ID_TOO_LONG_TEXT);
}
