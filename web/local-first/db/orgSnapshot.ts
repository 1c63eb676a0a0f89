import type { OutboxRow } from '../outbox/outboxRow';
import type { WrapperRow } from './localDbAdapter';
import { LOCAL_DATA_STORES, type LocalDataStore } from './localStores';
import type { SyncMeta } from './syncMeta';

export const ORG_SNAPSHOT_VERSION = 1;

/**
 * One organisation's working data as the shell stores it (it never reads it). Member order
 * is part of the format: "version", "orgId", "exportedAt", "meta", "outbox", "kv", and inside
 * "kv" the ten data stores in `LOCAL_DATA_STORES` order.
 */
export interface OrgSnapshot {
  version: typeof ORG_SNAPSHOT_VERSION;
  orgId: string;
  /** ISO 8601 in UTC. */
  exportedAt: string;
  meta: SyncMeta | null;
  /** Every outbox row of the organisation, in any state. */
  outbox: OutboxRow[];
  kv: Record<LocalDataStore, WrapperRow[]>;
}

/** Builds the snapshot with its members in the stored order, whatever order the parts came in. */
export function buildOrgSnapshot(parts: {
  orgId: string;
  exportedAt: string;
  meta: SyncMeta | null;
  outbox: OutboxRow[];
  kv: Partial<Record<LocalDataStore, WrapperRow[]>>;
}): OrgSnapshot {
  const kv = {} as Record<LocalDataStore, WrapperRow[]>;
  for (const store of LOCAL_DATA_STORES) kv[store] = parts.kv[store] ?? [];
  return {
    version: ORG_SNAPSHOT_VERSION,
    orgId: parts.orgId,
    exportedAt: parts.exportedAt,
    meta: parts.meta,
    outbox: parts.outbox,
    kv,
  };
}

/** A snapshot as read back: only what import relies on is checked. */
export interface ReadableSnapshot {
  version: 1;
  orgId: string;
  exportedAt?: unknown;
  meta?: unknown;
  outbox?: unknown;
  kv?: unknown;
}

/** The document, when it is a snapshot this program can import; null otherwise. */
export function readSnapshotDocument(value: unknown): ReadableSnapshot | null {
  let doc = value;
  if (typeof doc === 'string') {
    try {
      doc = JSON.parse(doc);
    } catch {
      return null;
    }
  }
  if (doc === null || typeof doc !== 'object' || Array.isArray(doc)) return null;
  const record = doc as Record<string, unknown>;
  if (record.version !== ORG_SNAPSHOT_VERSION || typeof record.orgId !== 'string') return null;
  return record as unknown as ReadableSnapshot;
}
