import { resolveStoreCode } from '../bills/billCodes';
import { mergePulledBillCounter } from '../bills/billCounters';
import type { WrapperRow } from '../db/localDbAdapter';
import { LOCAL_DATA_STORES } from '../db/localStores';
import { newSyncMeta, type SyncMeta } from '../db/syncMeta';
import { quotaPercent } from '../storage/storageUsage';
import { serialWrite } from '../writes/serialWrites';
import { formatByteSize } from './formatByteSize';
import { withUnconfirmedMoves } from './pulledStockMoves';
import type { SyncDeps } from './syncDeps';
import type { PullPage } from './syncWire';

type Record_ = Record<string, unknown>;

const parsesAsTime = (value: unknown): number | null => {
  if (typeof value !== 'string') return null;
  const at = Date.parse(value);
  return Number.isNaN(at) ? null : at;
};

/**
 * A pulled sale keeps the time the device first recorded it: the server may stamp the moment
 * it received the push, which would move a bill made offline to the wrong hour.
 */
export function mergeSaleCreatedAt(pulled: Record_, stored: Record_ | null | undefined): Record_ {
  if (!stored) return pulled;
  const ours = parsesAsTime(stored.createdAt);
  const theirs = parsesAsTime(pulled.createdAt);
  if (ours !== null && theirs !== null && ours < theirs) return { ...pulled, createdAt: stored.createdAt };
  return pulled;
}

const wrap = (orgId: string, records: readonly Record_[]): WrapperRow[] =>
  records.map((data) => ({ id: String(data.id), orgId, data }));

/** The cloud storage figures as the sync store shows them. */
export function storageLabels(storage: PullPage['storage'] | SyncMeta['storage'] | null | undefined) {
  const used = typeof storage?.usedBytes === 'number' ? storage.usedBytes : 0;
  const quota = typeof storage?.quotaBytes === 'number' ? storage.quotaBytes : 0;
  return {
    storageUsedLabel: formatByteSize(used),
    storageQuotaLabel: formatByteSize(quota),
    storagePercent: quotaPercent(used, quota),
    quotaFull: quota > 0 && used >= quota,
  };
}

/**
 * Writes one pulled page into the organisation's stores and its bookkeeping record: every
 * record list under the records' identifiers, then the cursor, history window, storage
 * figures, store code, invoice settings and the merged tax-bill counter.
 */
export async function storePulledPage(deps: SyncDeps, orgId: string, page: PullPage, orgName?: string | null): Promise<void> {
  const db = deps.db();
  const storedSales = new Map<string, Record_>();
  if (page.sales.length > 0) {
    for (const sale of await db.getAll<Record_>('sales', orgId)) {
      if (sale && (typeof sale.id === 'string' || typeof sale.id === 'number')) storedSales.set(String(sale.id), sale);
    }
  }
  for (const store of LOCAL_DATA_STORES) {
    const records: readonly Record_[] = page[store];
    if (store === 'inventory') continue;
    const rows = store === 'sales' ? records.map((sale) => mergeSaleCreatedAt(sale, storedSales.get(String(sale.id)))) : records;
    await db.putAll(store, wrap(orgId, rows));
  }
  if (page.inventory.length > 0) {
    // Read and stored between the device's own writes, never across one: a bill written
    // meanwhile would otherwise be missing from the moves applied again.
    await serialWrite(orgId, async () => {
      const stock = withUnconfirmedMoves(page.inventory, await db.listOutbox(orgId));
      await db.putAll('inventory', wrap(orgId, stock));
    });
  }

  const label = deps.fiscalYear(new Date(deps.now()));
  const cursor = page.cursor ?? null;
  await db.updateMeta(orgId, (current) => {
    const meta: SyncMeta = current ?? { ...newSyncMeta(orgId, label), windowDays: page.windowDays ?? newSyncMeta(orgId, label).windowDays };
    const counters = mergePulledBillCounter(meta, page.billSeq, label);
    const storeCode = page.storeCode?.trim() ? page.storeCode : resolveStoreCode(page.invoiceSettings, orgName ?? null);
    return {
      ...meta,
      cursor,
      lastSyncAt: cursor,
      lastDeltaPullAt: cursor,
      windowDays: page.windowDays ?? meta.windowDays,
      storage: page.storage ?? meta.storage,
      storeCode,
      invoiceSettings: page.invoiceSettings ?? {},
      // A cloud that sends no list leaves the categories held as they were.
      shopCategories: page.categories ? page.categories.map(({ key, label }) => ({ key, label })) : meta.shopCategories,
      ...counters,
    };
  });

  const state = deps.store.getState();
  state.setLastSync(cursor);
  state.setStorage(storageLabels(page.storage));
}
