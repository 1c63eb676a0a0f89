import type { OutboxRow } from '../outbox/outboxRow';
import type { BrowserLocalDb, WrapperRow } from './localDbAdapter';
import { LOCAL_DATA_STORES, type LocalDataStore } from './localStores';
import { buildOrgSnapshot, type OrgSnapshot } from './orgSnapshot';
import { pageBrowserLocalDb } from './pageBrowserLocalDb';
import { withoutWriteTime } from './recordEngine';
import type { SyncMeta } from './syncMeta';

/**
 * The organisation's snapshot: its meta record, every outbox row and its rows of the ten
 * data stores, all read in one transaction, so a bill written meanwhile is in it with its
 * outbox row and its counter, or not at all.
 *
 * "exportedAt" is taken before the read: a record written after it is then newer than the
 * snapshot, so importing this snapshot later never moves that record back.
 */
export async function exportIndexedOrg(orgId: string, db: BrowserLocalDb = pageBrowserLocalDb()): Promise<OrgSnapshot> {
  const exportedAt = new Date().toISOString();
  const cut = await db.readOrgCut(orgId);
  const meta = cut.meta ? (withoutWriteTime(cut.meta) as unknown as SyncMeta) : null;
  const outbox = (cut.records.get('outbox') ?? []).map((record) => withoutWriteTime(record) as unknown as OutboxRow);
  const kv: Partial<Record<LocalDataStore, WrapperRow[]>> = {};
  for (const store of LOCAL_DATA_STORES) {
    const records = cut.records.get(store) ?? [];
    kv[store] = records.map((record) => ({ id: record.id, orgId: record.orgId ?? orgId, data: record.data }));
  }
  return buildOrgSnapshot({ orgId, exportedAt, meta, outbox, kv });
}
