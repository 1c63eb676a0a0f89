import type { OutboxRow } from '../outbox/outboxRow';
import type { BrowserLocalDb, WrapperRow } from './localDbAdapter';
import { LOCAL_DATA_STORES, type LocalDataStore } from './localStores';
import { buildOrgSnapshot, type OrgSnapshot } from './orgSnapshot';
import { pageBrowserLocalDb } from './pageBrowserLocalDb';
import { withoutWriteTime } from './recordEngine';

/**
 * The organisation's snapshot: its meta record, every outbox row and its rows of the ten
 * data stores, each store read in its own transaction.
 *
 * "exportedAt" is taken before the first read: a record written while the export runs is then
 * newer than the snapshot, so importing this snapshot later never moves that record back.
 */
export async function exportIndexedOrg(orgId: string, db: BrowserLocalDb = pageBrowserLocalDb()): Promise<OrgSnapshot> {
  const exportedAt = new Date().toISOString();
  const meta = await db.getMeta(orgId);
  const outbox = (await db.readRecords('outbox', orgId)).map((record) => withoutWriteTime(record) as unknown as OutboxRow);
  const kv: Partial<Record<LocalDataStore, WrapperRow[]>> = {};
  for (const store of LOCAL_DATA_STORES) {
    const records = await db.readRecords(store, orgId);
    kv[store] = records.map((record) => ({ id: record.id, orgId: record.orgId ?? orgId, data: record.data }));
  }
  return buildOrgSnapshot({ orgId, exportedAt, meta, outbox, kv });
}
