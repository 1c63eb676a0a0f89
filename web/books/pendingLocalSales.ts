import { getLocalDb } from '@/local-first/db/getLocalDb';
import type { LocalDbAdapter } from '@/local-first/db/localDbAdapter';
import { isLocalSyncHub } from '@/local-first/sync/syncHub';

/**
 * How many of the device's sales the cloud has not yet received: the larger of the local sales
 * still marked pending and the sale rows still waiting in the outbox (either alone can lag the
 * other by a moment). 0 off a hub, without an organisation, or when the store cannot be read.
 */
export async function countPendingLocalSales(
  orgId: string | null | undefined,
  db: LocalDbAdapter = getLocalDb(),
  isHub: () => boolean = isLocalSyncHub,
): Promise<number> {
  if (!orgId || !isHub()) return 0;
  try {
    const sales = await db.getAll<{ _pendingSync?: unknown } | null>('sales', orgId);
    const marked = sales.filter((sale) => sale?._pendingSync === true).length;
    const queued = (await db.pendingOutbox(orgId)).filter((row) => row.kind === 'sale.create').length;
    return Math.max(marked, queued);
  } catch {
    return 0;
  }
}
