import { fiscalYearLabel } from '../bills/fiscalYearLabel';
import type { OutboxRow, OutboxStatus } from '../outbox/outboxRow';
import { compareOutboxOrder, DISMISSED_ON_DEVICE_TEXT, RECOVERED_FROM_STUCK_TEXT } from '../outbox/outboxRow';
import { isRetryableOutboxRow, isStuckSyncingRow, summarizeOutboxRows } from '../outbox/outboxRules';
import { BATCH_ONE_ORG_TEXT, type BrowserLocalDb, type MergeChoice, type StoredRecord, type SyncMetaChange, type WrapperRow } from './localDbAdapter';
import { LOCAL_DATA_STORES, LOCAL_STORE_NAMES, type LocalStoreName } from './localStores';
import { WRITTEN_AT_FIELD, withoutWriteTime, type RecordEngine, type RecordWrite } from './recordEngine';
import { newSyncMeta, type SyncMeta } from './syncMeta';

export type Clock = () => number;

function dataOf<T>(record: StoredRecord): T {
  return (record.data !== undefined ? record.data : withoutWriteTime(record)) as T;
}

function asOutboxRow(record: StoredRecord): OutboxRow {
  return withoutWriteTime(record) as unknown as OutboxRow;
}

const OUTBOX_WRITE_STORES: readonly LocalStoreName[] = ['meta', 'outbox', ...LOCAL_DATA_STORES];

const lastSeqOf = (meta: StoredRecord | null): number => {
  const seq = meta?.outboxSeq;
  return typeof seq === 'number' && Number.isFinite(seq) && seq > 0 ? Math.trunc(seq) : 0;
};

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
    (await outboxRows(orgId)).filter((row) => row.status !== 'DONE').sort((a, b) => compareOutboxOrder(b, a));

  const pendingOutbox = async (orgId: string): Promise<OutboxRow[]> => {
    const at = now();
    return (await outboxRows(orgId)).filter((row) => isRetryableOutboxRow(row, at)).sort(compareOutboxOrder);
  };

  /**
   * Queues outbox rows together with other records in one write, giving each row the next
   * number of the organisation's device sequence (kept in its meta record, raised in the same
   * write), so the queue keeps the order in which the device made its changes.
   */
  const writeWithOutbox = async (
    orgId: string,
    reads: readonly { store: LocalStoreName; id: string }[],
    build: (current: (StoredRecord | null)[]) => { records: RecordWrite[]; outbox: readonly OutboxRow[] },
  ): Promise<void> => {
    await engine.batch(OUTBOX_WRITE_STORES, [{ store: 'meta', id: orgId }, ...reads], ([meta, ...current]) => {
      const { records, outbox } = build(current);
      if (outbox.length === 0) return records;
      let seq = lastSeqOf(meta ?? null);
      const rows = outbox.map((row) => stamp({ ...row, seq: ++seq }));
      const base = meta ? withoutWriteTime(meta) : newSyncMeta(orgId, fiscalYearLabel(new Date(now())));
      return [...records, ...rows.map((record) => ({ store: 'outbox' as const, record })), { store: 'meta', record: stamp({ ...base, id: orgId, orgId, outboxSeq: seq }) }];
    });
  };

  const rewriteOutbox = async (id: string, rewrite: (row: OutboxRow) => OutboxRow): Promise<void> => {
    await engine.modify('outbox', id, (current) =>
      current ? stamp(rewrite(asOutboxRow(current)) as unknown as Record<string, unknown>) : null,
    );
  };

  /** Entering SYNCING records when, for the stuck check; any other status drops that time. */
  const withStatus = (row: OutboxRow, status: OutboxStatus): OutboxRow => {
    const next: OutboxRow = { ...row, status };
    if (status === 'SYNCING') next.syncingSince = new Date(now()).toISOString();
    else delete next.syncingSince;
    return next;
  };

  const markOutbox = (id: string, status: OutboxStatus, lastError?: string | null, attempts?: number) =>
    rewriteOutbox(id, (row) => ({ ...withStatus(row, status), lastError: lastError ?? null, attempts: attempts ?? row.attempts ?? 0 }));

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
      await writeWithOutbox(row.orgId, [], () => ({ records: [], outbox: [row] }));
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
        const stuck = records.map(asOutboxRow).filter((row) => row.status !== 'DONE' && isStuckSyncingRow(row, at));
        recovered = stuck.length;
        return stuck.map((row) =>
          stamp({ ...withStatus(row, 'PENDING'), lastError: RECOVERED_FROM_STUCK_TEXT } as unknown as Record<string, unknown>),
        );
      });
      return recovered;
    },
    resetOutboxForRetry: (id) => rewriteOutbox(id, (row) => ({ ...withStatus(row, 'PENDING'), lastError: null, attempts: 0 })),
    dismissOutbox: (id) => markOutbox(id, 'DISMISSED', DISMISSED_ON_DEVICE_TEXT),
    async pendingCount(orgId) {
      return (await pendingOutbox(orgId)).length;
    },
    async writeBatch(orgId, reads, build) {
      await writeWithOutbox(orgId, reads, (current) => {
        const batch = build(current.map((record) => (record ? dataOf<unknown>(record) : null)));
        const records: RecordWrite[] = [];
        for (const { store, row } of batch.rows ?? []) {
          if (row.orgId !== orgId) throw new Error(BATCH_ONE_ORG_TEXT);
          records.push({ store, record: wrapper(row) });
        }
        for (const row of batch.outbox ?? []) {
          if (row.orgId !== orgId) throw new Error(BATCH_ONE_ORG_TEXT);
        }
        return { records, outbox: batch.outbox ?? [] };
      });
    },
    readRecords: (store, orgId) => engine.byOrg(store, orgId),
    async readOrgCut(orgId) {
      const records = await engine.readOrg(LOCAL_STORE_NAMES, orgId);
      const [meta] = records.get('meta') ?? [];
      records.delete('meta');
      return { meta: meta ?? null, records };
    },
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
