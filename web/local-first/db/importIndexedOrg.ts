import { coverBillSequences, highestBillSequences, RETAIL_BILL_STORE_CODE } from '../bills/billCounters';
import { fiscalYearLabel } from '../bills/fiscalYearLabel';
import { OUTBOX_STATUSES } from '../outbox/outboxRow';
import { isRecord } from './isRecord';
import type { BrowserLocalDb, StoredRecord } from './localDbAdapter';
import { LOCAL_DATA_STORES } from './localStores';
import { readSnapshotDocument } from './orgSnapshot';
import { pageBrowserLocalDb } from './pageBrowserLocalDb';
import { WRITTEN_AT_FIELD } from './recordEngine';
import { newSyncMeta } from './syncMeta';
import { chooseMetaRecord, chooseNewerRecord, chooseOutboxRow } from './snapshotMerge';

const hasKey = (value: unknown): value is Record<string, unknown> & { id: string | number } =>
  isRecord(value) && (typeof value.id === 'string' || (typeof value.id === 'number' && Number.isFinite(value.id)));

/** A wrapper row that holds a business record; anything else would replace a good row with nothing. */
const isWrapperRow = (value: unknown): value is Record<string, unknown> & { id: string | number; data: unknown } =>
  hasKey(value) && value.data !== undefined && value.data !== null;

/** An outbox row the queue can act on: an identifier, a kind and a known status. */
const isOutboxRow = (value: unknown): value is Record<string, unknown> & { id: string | number } =>
  hasKey(value) &&
  typeof value.kind === 'string' &&
  value.kind !== '' &&
  typeof value.status === 'string' &&
  (OUTBOX_STATUSES as readonly string[]).includes(value.status);

/**
 * Merges a stored snapshot (object or JSON text) into the browser-side database, directly
 * (no save follows). A text that does not parse, or a document that is not a version-1
 * snapshot with an organisation, is ignored without error. A row that is not well formed (no
 * identifier, no record, an outbox row without a kind or a known status) is skipped, so a damaged
 * copy never replaces a good row, and every row is stored under the snapshot's organisation. Imported records count as written at the snapshot's "exportedAt", so a later
 * import of an older snapshot cannot replace them either.
 *
 * Answers whether the document was a snapshot at all.
 */
export async function importIndexedOrg(snapshotOrText: unknown, db: BrowserLocalDb = pageBrowserLocalDb()): Promise<boolean> {
  const snapshot = readSnapshotDocument(snapshotOrText);
  if (!snapshot) return false;
  const orgId = snapshot.orgId;
  const parsed = typeof snapshot.exportedAt === 'string' ? Date.parse(snapshot.exportedAt) : Number.NaN;
  // A snapshot of unknown age only fills gaps.
  const exportedAtMs = Number.isNaN(parsed) ? 0 : parsed;
  const stamped = (record: Record<string, unknown>): StoredRecord =>
    ({ ...record, [WRITTEN_AT_FIELD]: exportedAtMs }) as StoredRecord;

  if (isRecord(snapshot.meta)) {
    const meta = stamped({ ...snapshot.meta, id: orgId, orgId });
    await db.mergeRecords('meta', orgId, [meta], chooseMetaRecord(exportedAtMs, fiscalYearLabel()));
  }

  if (Array.isArray(snapshot.outbox)) {
    const rows = snapshot.outbox.filter(isOutboxRow).map((row) => stamped({ ...row, id: String(row.id), orgId }));
    await db.mergeRecords('outbox', orgId, rows, chooseOutboxRow(exportedAtMs));
  }

  const kv = isRecord(snapshot.kv) ? snapshot.kv : {};
  let restoredBillNumbers: unknown[] = [];
  for (const store of LOCAL_DATA_STORES) {
    const list = kv[store];
    if (!Array.isArray(list) || list.length === 0) continue;
    const rows = list.filter(isWrapperRow).map((row) => stamped({ id: String(row.id), orgId, data: row.data }));
    await db.mergeRecords(store, orgId, rows, chooseNewerRecord(exportedAtMs));
    if (store === 'sales') restoredBillNumbers = rows.map((row) => (isRecord(row.data) ? row.data.billNumber : null));
  }

  // A copy saved while a bill was written may hold the bill beside an older counter: the
  // counters rise to the highest restored number, so the next bill never repeats one.
  const found = highestBillSequences(restoredBillNumbers, RETAIL_BILL_STORE_CODE);
  if (found.size > 0) {
    const label = fiscalYearLabel();
    await db.updateMeta(orgId, (current) => {
      const meta = current ?? newSyncMeta(orgId, label);
      const covered = coverBillSequences(meta, found, label);
      const same =
        current !== null &&
        covered.billSeq === current.billSeq &&
        covered.billSeqRetail === (current.billSeqRetail ?? 0) &&
        JSON.stringify(covered.billSeqByYear ?? {}) === JSON.stringify(current.billSeqByYear ?? {});
      return same ? null : { ...meta, ...covered };
    });
  }
  return true;
}
