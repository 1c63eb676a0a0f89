/**
 * Stores one local-first write: its records (and stock changes) and its outbox row in one
 * write of the database, so a record is never left without the change that carries it to the
 * cloud, nor a change queued for a record that was never stored.
 */
import type { BatchRead, WrapperRow } from '../db/localDbAdapter';
import type { LocalDataStore } from '../db/localStores';
import { assertClientIdFits, newOutboxRow } from '../outbox/outboxRow';
import type { WriteContext } from './writeContext';

export type BatchRow = { store: LocalDataStore; row: WrapperRow };

export interface OfflineWrite {
  kind: string;
  /** The outbox row's identifier, the payload's `clientId` and the cloud's idempotency key. */
  clientId: string;
  /** Records the builder needs, read inside the same write. */
  reads?: readonly BatchRead[];
  /**
   * The payload and the records to store, from the current data of `reads`. It runs inside
   * the write and must not wait; throwing stores nothing, and so does answering null.
   */
  build(current: readonly unknown[]): { payload: Record<string, unknown>; rows?: readonly BatchRow[]; followUps?: readonly OutboxFollowUp[] } | null;
}

/** A further change queued in the same write, after the write's own (a bill's exchange return). */
export interface OutboxFollowUp {
  kind: string;
  clientId: string;
  payload: Record<string, unknown>;
}

export type SyncStart = 'forced' | 'unforced';

/**
 * Answers false, storing nothing, when a row of this client identifier is already queued
 * (the write was made before: a second attempt of the same request).
 */
export async function commitOfflineWrite(context: WriteContext, orgId: string, write: OfflineWrite): Promise<boolean> {
  assertClientIdFits(write.clientId);
  let written = false;
  await context.db.writeBatch(orgId, [{ store: 'outbox', id: write.clientId }, ...(write.reads ?? [])], ([queued, ...current]) => {
    if (queued) return {};
    const built = write.build(current);
    if (!built) return {};
    const { payload, rows, followUps = [] } = built;
    written = true;
    const now = context.now();
    return {
      rows: rows ?? [],
      outbox: [
        newOutboxRow(orgId, write.kind, { ...payload, clientId: write.clientId }, write.clientId, now),
        ...followUps.map((change) => {
          assertClientIdFits(change.clientId);
          return newOutboxRow(orgId, change.kind, { ...change.payload, clientId: change.clientId }, change.clientId, now);
        }),
      ],
    };
  });
  return written;
}

/**
 * After a write is stored: publish the outbox counts and start a synchronisation when the
 * browser reports a network (or cannot tell). Neither may fail the write: it is stored, and
 * answering it as failed would invite the caller to make it again.
 */
export async function afterOfflineWrite(context: WriteContext, orgId: string, start: SyncStart = 'forced'): Promise<void> {
  try {
    await context.engine.refreshOutboxUi(orgId);
  } catch {
    // The counts are published again by the next write or sync run.
  }
  let online = true;
  try {
    online = context.engine.deps.isOnline();
  } catch {
    online = true;
  }
  if (online) void context.engine.runSync(orgId, start === 'forced' ? { force: true } : {}).catch(() => undefined);
}
