import { addAmounts, toNumber } from '@/foundation/money';
import { isRecord } from '../db/isRecord';
import { compareOutboxOrder, type OutboxRow } from '../outbox/outboxRow';
import { lineQuantity } from '../outbox/stockIdentifiers';

type Record_ = Record<string, unknown>;

/** Changes the cloud has not confirmed and may still apply: their stock moves are the device's own. */
const UNCONFIRMED: readonly string[] = ['PENDING', 'SYNCING', 'ERROR'];

type Move = { set?: number; add?: number };

const numberOf = (value: unknown): number | null => {
  const n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : Number.NaN;
  return Number.isFinite(n) ? n : null;
};

function movesOf(row: OutboxRow): [string, Move][] {
  const payload = isRecord(row.payload) ? row.payload : {};
  const lines = (list: unknown, field: 'qty' | 'returnQty', sign: number): [string, Move][] =>
    Array.isArray(list)
      ? list.filter(isRecord).flatMap((line): [string, Move][] => {
          const id = typeof line.inventoryItemId === 'string' ? line.inventoryItemId : '';
          const quantity = lineQuantity(line, field);
          return id !== '' && quantity > 0 ? [[id, { add: sign * quantity }]] : [];
        })
      : [];
  switch (row.kind) {
    case 'sale.create':
      return lines(payload.items, 'qty', -1);
    case 'return.create':
      // An exchange billed on a new bill: that bill took the replacement off the shelf.
      return [...lines(payload.lines, 'returnQty', 1), ...(typeof payload.linkedExchangeSaleId === 'string' && payload.linkedExchangeSaleId !== '' ? [] : lines(payload.exchangeItems, 'qty', -1))];
    case 'stock.adjust': {
      const id = typeof payload.inventoryItemId === 'string' ? payload.inventoryItemId : '';
      const quantity = numberOf(payload.quantity);
      return id !== '' && quantity !== null ? [[id, { set: quantity }]] : [];
    }
    default:
      return [];
  }
}

/**
 * Pulled stock rows as the device must show them: the cloud's quantity and version with the
 * device's own unconfirmed moves applied again on top, in the order the device made them (a
 * bill takes its quantity off, a return puts it back, a stock count sets it; each raises the
 * version by one). Without this a pull made while a bill waits would put the stock back to
 * the cloud's figure, and the next stock count would go out against a version the cloud has
 * long passed.
 */
export function withUnconfirmedMoves(pulled: readonly Record_[], outbox: readonly OutboxRow[]): Record_[] {
  if (pulled.length === 0) return [...pulled];
  const moves = new Map<string, Move[]>();
  for (const row of [...outbox].filter((r) => UNCONFIRMED.includes(r.status)).sort(compareOutboxOrder)) {
    for (const [id, move] of movesOf(row)) moves.set(id, [...(moves.get(id) ?? []), move]);
  }
  if (moves.size === 0) return [...pulled];
  return pulled.map((stock) => {
    const own = moves.get(String(stock.id));
    // A removed row stays removed: the device's moves on it no longer count.
    if (!own || stock.deleted === true) return stock;
    let quantity = numberOf(stock.quantity) ?? 0;
    let version = Math.trunc(numberOf(stock.stockVersion) ?? 0);
    for (const move of own) {
      quantity = move.set !== undefined ? move.set : toNumber(addAmounts(quantity, move.add ?? 0));
      version += 1;
    }
    return { ...stock, quantity, stockVersion: version };
  });
}
