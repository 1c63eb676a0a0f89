/** Stock rows moved by local writes, read and changed inside the write that moves them. */
import { addAmounts, toNumber } from '@/foundation/money';
import type { BatchRead } from '../db/localDbAdapter';
import { isRecord, numberOf, type LocalRecord } from '../api/localRequest';
import type { BatchRow } from './commitOfflineWrite';

export interface StockMove {
  inventoryItemId: string;
  /** Added to the quantity (negative for stock that leaves). */
  difference: number;
}

/** The row's stock version as a whole number, or null when it has none. */
export function stockVersionOf(row: unknown): number | null {
  if (!isRecord(row)) return null;
  const version = numberOf(row.stockVersion);
  return version === null ? null : Math.trunc(version);
}

/** The row with its quantity moved (0 when it had none) and its version raised (1 when it had none). */
export function movedStockRow(row: LocalRecord, difference: number): LocalRecord {
  return {
    ...row,
    // Exact decimals, so 0.1 kg and 0.2 kg leave 0.3 kg and not 0.30000000000000004.
    quantity: toNumber(addAmounts(numberOf(row.quantity) ?? 0, difference)),
    stockVersion: (stockVersionOf(row) ?? 0) + 1,
  };
}

/** One read per stock row, each row once, in the order `movedStockRows` expects them. */
export function stockReads(inventoryIds: readonly string[]): BatchRead[] {
  return [...new Set(inventoryIds)].map((id) => ({ store: 'inventory', id }));
}

/** The current data of each row read with `stockReads`, by its identifier (rows the device lacks are absent). */
export function stockRowsById(reads: readonly BatchRead[], current: readonly unknown[]): Map<string, LocalRecord> {
  const rows = new Map<string, LocalRecord>();
  reads.forEach((read, index) => {
    const row = current[index];
    if (isRecord(row)) rows.set(read.id, row);
  });
  return rows;
}

/**
 * The rows after the moves. A row the device does not hold is left alone: the cloud moves its
 * own copy when the change arrives.
 */
export function movedStockRows(orgId: string, rows: ReadonlyMap<string, LocalRecord>, moves: readonly StockMove[]): BatchRow[] {
  const moved = new Map<string, LocalRecord>();
  for (const move of moves) {
    const row = moved.get(move.inventoryItemId) ?? rows.get(move.inventoryItemId);
    if (row) moved.set(move.inventoryItemId, movedStockRow(row, move.difference));
  }
  return [...moved.entries()].map(([id, data]) => ({ store: 'inventory', row: { id, orgId, data } }));
}
