import { availableQtyForInventoryLine, isInfiniteStock, stockLimitMessage, type StockCheckItem } from '@/inventory/stock/stockRules';
import type { CartChange, CartLine } from './cartLine';
import { isExchangeInLine, roundQty, sameLine } from './cartOps';
import { exchangeLineReturnableQty, overReturnText } from './exchangeLineRules';

export const NEGATIVE_STOCK_WARNING = 'Stock may go below zero on this bill.';

export interface CartStockOptions {
  /** The checkout rule that lets a bill sell below zero. */
  allowNegativeStock?: boolean;
  /** The line being changed, left out of what the cart already takes. */
  editingLineId?: string | null;
}

/**
 * Whether `qty` of the item fits beside the other lines of that item: nothing (it fits) or the
 * text the cashier sees. Stock of 9999 or more is not counted.
 */
export function cartStockProblem(
  cart: readonly CartLine[],
  item: { id: string; name?: string | null; unit?: string | null } | string,
  qty: number,
  inventory: readonly StockCheckItem[],
  options: CartStockOptions = {},
): string | null {
  if (options.allowNegativeStock) return null;
  const itemId = typeof item === 'string' ? item : item.id;
  const known = inventory.find((entry) => entry.id === itemId);
  const name = known?.name ?? (typeof item === 'string' ? null : item.name) ?? 'Item';
  const lines = cart.filter((line) => !isExchangeInLine(line));
  const left = availableQtyForInventoryLine(itemId, lines, inventory, options.editingLineId ?? null);
  if (left === 'unknown') return `${name} is no longer in inventory`;
  if (left === 'infinite' || qty <= left) return null;
  return stockLimitMessage(name, left, known?.unit ?? (typeof item === 'string' ? null : item.unit));
}

/**
 * Whether a line about to be added fits: when it merges into an existing line, that line's new
 * quantity is checked against what the other lines leave, so the third scan of an item with 2
 * in stock reads "Only 2 pcs left for …".
 */
export function stockProblemForNewLine(
  cart: readonly CartLine[],
  line: CartLine,
  inventory: readonly StockCheckItem[],
  options: CartStockOptions = {},
): string | null {
  if (!line.inventoryItemId || isExchangeInLine(line)) return null;
  const target = cart.find((existing) => sameLine(existing, line));
  const item = { id: line.inventoryItemId, name: line.name, unit: line.unit };
  if (!target) return cartStockProblem(cart, item, line.qty, inventory, options);
  return cartStockProblem(cart, item, roundQty(target.qty + line.qty), inventory, { ...options, editingLineId: target.id });
}

/** With negative stock allowed: the warning when some line's item has nothing on the shelf. */
export function negativeStockWarning(
  cart: readonly CartLine[],
  inventory: readonly StockCheckItem[],
  allowNegativeStock: boolean,
): string | null {
  if (!allowNegativeStock) return null;
  const byId = new Map(inventory.map((item) => [item.id, item]));
  const short = cart.some((line) => {
    const item = line.inventoryItemId ? byId.get(line.inventoryItemId) : undefined;
    return item !== undefined && !isInfiniteStock(item.quantity) && item.quantity <= 0;
  });
  return short ? NEGATIVE_STOCK_WARNING : null;
}

export type { CartChange } from './cartLine';

/**
 * A quantity step (+1, −1, or the difference a qty cell typed): rounded to three decimals, 0 or
 * less removes the line, and a sold item is checked against the shelf without the line itself.
 */
export function changeLineQty(
  cart: readonly CartLine[],
  lineId: string,
  change: number,
  inventory: readonly StockCheckItem[],
  options: CartStockOptions = {},
): CartChange {
  const line = cart.find((entry) => entry.id === lineId);
  if (!line || !Number.isFinite(change)) return { ok: true, cart: cart.slice() };
  return setLineQty(cart, lineId, line.qty + change, inventory, options);
}

export function setLineQty(
  cart: readonly CartLine[],
  lineId: string,
  qty: number,
  inventory: readonly StockCheckItem[],
  options: CartStockOptions = {},
): CartChange {
  const line = cart.find((entry) => entry.id === lineId);
  if (!line || !Number.isFinite(qty)) return { ok: true, cart: cart.slice() };
  const next = roundQty(qty);
  if (next <= 0) return { ok: true, cart: cart.filter((entry) => entry.id !== lineId) };
  if (line.inventoryItemId && !isExchangeInLine(line) && next > line.qty) {
    const problem = cartStockProblem(cart, { id: line.inventoryItemId, name: line.name, unit: line.unit }, next, inventory, {
      ...options,
      editingLineId: lineId,
    });
    if (problem) return { ok: false, message: problem };
  }
  // A returned line never takes back more of its original bill line than is still returnable.
  if (isExchangeInLine(line) && next > line.qty) {
    const left = exchangeLineReturnableQty(cart, line);
    if (left !== null && next > left + 1e-9) return { ok: false, message: overReturnText(line.name.trim() || 'this item', left) };
  }
  return { ok: true, cart: cart.map((entry) => (entry.id === lineId ? { ...entry, qty: next } : entry)) };
}

export function removeLine(cart: readonly CartLine[], lineId: string): CartLine[] {
  return cart.filter((line) => line.id !== lineId);
}
