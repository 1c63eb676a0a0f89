import type { OutboxRow, OutboxStatus } from '../outbox/outboxRow';
import { DISMISSED_ON_DEVICE_TEXT, RECOVERED_FROM_STUCK_TEXT } from '../outbox/outboxRow';
import { isRetryableOutboxStatus, isStuckSyncing, summarizeOutboxRows } from '../outbox/outboxRules';
import { BATCH_ONE_ORG_TEXT, type BrowserLocalDb, type MergeChoice, type StoredRecord, type SyncMetaChange, type WrapperRow } from './localDbAdapter';
import { LOCAL_DATA_STORES, type LocalStoreName } from './localStores';
import { WRITTEN_AT_FIELD, withoutWriteTime, type RecordEngine, type RecordWrite } from './recordEngine';
import type { SyncMeta } from './syncMeta';

export type Clock = () => number;

function dataOf<T>(record: StoredRecord): T {
  return (record.data !== undefined ? record.data : withoutWriteTime(record)) as T;
}

function asOutboxRow(record: StoredRecord): OutboxRow {
  return withoutWriteTime(record) as unknown as OutboxRow;
}

function byCreatedAt(a: OutboxRow, b: OutboxRow): number {
  const x = String(a.createdAt ?? '');
  const y = String(b.createdAt ?? '');
  return x < y ? -1 : x > y ? 1 : 0;
}

/** The adapter's meaning over a record engine: the one implementation both browser-side stores share. */
export function createLocalDbOnEngine(name: string, engine: RecordEngine, now: Clock = Date.now): BrowserLocalDb {
  const stamp = (record: Record<string, unknown>): StoredRecord =>
    ({ ...record, [WRITTEN_AT_FIELD]: now() }) as StoredRecord;

  // Identifiers are text; a numeric one is written as text, a missing one is refused by the store.
  const wrapper = (row: WrapperRow): StoredRecord =>
    stamp({ id: typeof row.id === 'number' ? String(row.id) : row.id, orgId: row.orgId, data: row.data });

  const outboxRows = async (orgId: string): Promise<OutboxRow[]> =>
    (await engine.byOrg('outbox', orgId)).map(asOutboxRow);

  const listOutbox = async (orgId: string): Promise<OutboxRow[]> =>
    (await outboxRows(orgId)).filter((row) => row.status !== 'DONE').sort((a, b) => byCreatedAt(b, a));

  const pendingOutbox = async (orgId: string): Promise<OutboxRow[]> => {
    const at = now();
    return (await outboxRows(orgId))
      .filter((row) => isRetryableOutboxStatus(row.status, row.attempts ?? 0, row.createdAt, at))
      .sort(byCreatedAt);
  };

  const rewriteOutbox = async (id: string, rewrite: (row: OutboxRow) => OutboxRow): Promise<void> => {
    await engine.modify('outbox', id, (current) =>
      current ? stamp(rewrite(asOutboxRow(current)) as unknown as Record<string, unknown>) : null,
    );
  };

  const markOutbox = (id: string, status: OutboxStatus, lastError?: string | null, attempts?: number) =>
    rewriteOutbox(id, (row) => ({ ...row, status, lastError: lastError ?? null, attempts: attempts ?? row.attempts ?? 0 }));

  const updateMeta = async (orgId: string, change: SyncMetaChange): Promise<SyncMeta | null> => {
    const stored = await engine.modify('meta', orgId, (current) => {
      const next = change(current ? (withoutWriteTime(current) as unknown as SyncMeta) : null);
      return next ? stamp({ ...next, id: orgId, orgId }) : null;
    });
    return stored ? (withoutWriteTime(stored) as unknown as SyncMeta) : null;
  };

  return {
    name,
    ready: engine.ready,
    async getMeta(orgId) {
      const record = await engine.get('meta', orgId);
      return record ? (withoutWriteTime(record) as unknown as SyncMeta) : null;
    },
    async setMeta(meta) {
      await engine.putMany('meta', [stamp({ ...meta, id: meta.orgId })]);
    },
    updateMeta,
    async putAll(store, rows) {
      if (rows.length === 0) return;
      await engine.putMany(store, rows.map(wrapper));
    },
    async getAll<T>(store: LocalStoreName, orgId: string) {
      return (await engine.byOrg(store, orgId)).map((record) => dataOf<T>(record));
    },
    async getById<T>(store: LocalStoreName, id: string) {
      const record = await engine.get(store, id);
      return record ? dataOf<T>(record) : null;
    },
    async putOne(store, row) {
      await engine.putMany(store, [wrapper(row)]);
    },
    async enqueue(row) {
      await engine.putMany('outbox', [stamp({ ...row })]);
    },
    pendingOutbox,
    listOutbox,
    async outboxSummary(orgId) {
      return summarizeOutboxRows(await listOutbox(orgId), now());
    },
    markOutbox,
    async recoverStuckSyncing(orgId) {
      let recovered = 0;
      // Checked and rewritten in one write, so a push result landing meanwhile is never undone.
      await engine.modifyOrg('outbox', orgId, (records) => {
        const at = now();
        const stuck = records.filter((record) => {
          const row = asOutboxRow(record);
          return row.status !== 'DONE' && isStuckSyncing(row.status, row.createdAt, at);
        });
        recovered = stuck.length;
        return stuck.map((record) => stamp({ ...record, status: 'PENDING', lastError: RECOVERED_FROM_STUCK_TEXT }));
      });
      return recovered;
    },
    resetOutboxForRetry: (id) => rewriteOutbox(id, (row) => ({ ...row, status: 'PENDING', lastError: null, attempts: 0 })),
    dismissOutbox: (id) => markOutbox(id, 'DISMISSED', DISMISSED_ON_DEVICE_TEXT),
    async pendingCount(orgId) {
      return (await pendingOutbox(orgId)).length;
    },
    async writeBatch(orgId, reads, build) {
      await engine.batch(['outbox', ...LOCAL_DATA_STORES], reads, (current) => {
        const batch = build(current.map((record) => (record ? dataOf<unknown>(record) : null)));
        const writes: RecordWrite[] = [];
        for (const { store, row } of batch.rows ?? []) {
          if (row.orgId !== orgId) throw new Error(BATCH_ONE_ORG_TEXT);
          writes.push({ store, record: wrapper(row) });
        }
        for (const row of batch.outbox ?? []) {
          if (row.orgId !== orgId) throw new Error(BATCH_ONE_ORG_TEXT);
          writes.push({ store: 'outbox', record: stamp({ ...row }) });
        }
        return writes;
      });
    },
    readRecords: (store, orgId) => engine.byOrg(store, orgId),
    async mergeRecords(store: LocalStoreName, orgId: string, incoming: readonly StoredRecord[], choose: MergeChoice) {
      if (incoming.length === 0) return;
      await engine.modifyOrg(store, orgId, (records) => {
        const existing = new Map(records.map((record) => [record.id, record]));
        const keep: StoredRecord[] = [];
        for (const record of incoming) {
          const chosen = choose(existing.get(record.id), record);
          if (chosen) {
            keep.push(chosen);
            existing.set(record.id, chosen);
          }
        }
        return keep;
      });
    },
  };
}
