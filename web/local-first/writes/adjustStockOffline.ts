import { isRecord } from '../api/localRequest';
import { afterOfflineWrite, commitOfflineWrite } from './commitOfflineWrite';
import { serialWrite } from './serialWrites';
import { stockVersionOf } from './stockMoves';
import { writeContext } from './writeContext';

export const STOCK_QUANTITY_TEXT = 'Enter a valid stock quantity.';

/**
 * Sets a stock row's quantity (a stock count) on the device and queues "stock.adjust" with
 * the version the count was made over, so the cloud can tell whether another device moved the
 * stock since. A row the device lacks is still queued, without a version. Answers the client
 * identifier.
 */
export function adjustStockOffline(orgId: string, inventoryItemId: string, quantity: number): Promise<string> {
  return serialWrite(orgId, async () => {
    if (typeof quantity !== 'number' || !Number.isFinite(quantity)) throw new Error(STOCK_QUANTITY_TEXT);
    const context = writeContext();
    const clientId = context.newId();
    await commitOfflineWrite(context, orgId, {
      kind: 'stock.adjust',
      clientId,
      reads: [{ store: 'inventory', id: inventoryItemId }],
      build: ([row]) => {
        if (!isRecord(row)) return { payload: { inventoryItemId, quantity } };
        const version = stockVersionOf(row);
        return {
          payload: { inventoryItemId, quantity, ...(version === null ? {} : { stockVersion: version }) },
          rows: [{ store: 'inventory', row: { id: inventoryItemId, orgId, data: { ...row, quantity, stockVersion: (version ?? 0) + 1 } } }],
        };
      },
    });
    await afterOfflineWrite(context, orgId);
    return clientId;
  });
}
