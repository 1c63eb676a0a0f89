import { getLocalDb } from '../db/getLocalDb';
import { isRecord } from '../db/isRecord';
import type { LocalDbAdapter } from '../db/localDbAdapter';
import { addLineMovements } from './stockIdentifiers';

/**
 * Whether a stock conflict on these stock rows has no local cause: no bill, return or exchange
 * that the cloud has not yet confirmed moves any of them. A stock count refused for such a row
 * can never succeed (another device changed the stock) and is given up at once; a conflict that
 * the device's own waiting bills explain clears once those bills sync.
 */
export async function isUnexplainedStockConflict(
  orgId: string,
  inventoryIds: readonly string[],
  kind: string,
  db: LocalDbAdapter = getLocalDb(),
): Promise<boolean> {
  if (kind === 'sale.create' || kind === 'return.create') return false;
  if (inventoryIds.length === 0) return kind === 'stock.adjust';

  const moved = new Map<string, number>();
  for (const row of await db.listOutbox(orgId)) {
    if (row.status === 'DONE' || row.status === 'DEAD' || !isRecord(row.payload)) continue;
    if (row.kind === 'sale.create') addLineMovements(moved, row.payload.items);
    if (row.kind === 'return.create') {
      addLineMovements(moved, row.payload.lines, 'returnQty');
      addLineMovements(moved, row.payload.exchangeItems);
    }
  }
  for (const sale of await db.getAll<Record<string, unknown>>('sales', orgId)) {
    if (isRecord(sale) && sale._pendingSync === true) addLineMovements(moved, sale.items);
  }
  return inventoryIds.some((id) => (moved.get(id) ?? 0) < 1);
}
