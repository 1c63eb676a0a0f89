import { addAmounts, subtractAmount, type MoneyDecimal } from '@/foundation/money';

/** A stock of this many or more is not counted: services, menu items and anything marked unlimited. */
export const INFINITE_STOCK_QTY = 9999;

const DEFAULT_UNIT = 'pcs';

export function isInfiniteStock(quantity: unknown): boolean {
  return typeof quantity === 'number' && quantity >= INFINITE_STOCK_QTY;
}

function unitOrDefault(unit: unknown): string {
  return typeof unit === 'string' && unit.trim() !== '' ? unit.trim() : DEFAULT_UNIT;
}

/**
 * Low stock: a limited item at or below its reorder level; a reorder level of 0 sets no
 * threshold. Every list, count and badge of low stock reads it, on this PC and from the cloud.
 */
export function isLowStockLevel(quantity: number, reorderLevel: number | null | undefined): boolean {
  const level = typeof reorderLevel === 'number' && Number.isFinite(reorderLevel) ? reorderLevel : 0;
  return Number.isFinite(quantity) && !isInfiniteStock(quantity) && level > 0 && quantity <= level;
}

/** "∞" for unlimited stock, else "12 pcs". */
export function formatStockDisplay(quantity: number, unit?: string | null): string {
  return isInfiniteStock(quantity) ? '∞' : `${quantity} ${unitOrDefault(unit)}`;
}

export function stockLimitMessage(name: string, left: number, unit?: string | null): string {
  return left <= 0 ? `No stock left for ${name}` : `Only ${left} ${unitOrDefault(unit)} left for ${name}`;
}

/** A line that takes stock: a cart line or any other list line. */
export interface StockCheckLine {
  id?: string | null;
  inventoryItemId?: string | null;
  qty: number;
  name?: string | null;
}

/** A stock row as the check reads it. */
export interface StockCheckItem {
  id: string;
  name?: string | null;
  quantity: number;
  unit?: string | null;
}

export type StockCheckResult = { ok: true } | { ok: false; message: string };

export interface StockCheckOptions {
  /** The shop sells below zero: every cart passes. */
  allowNegative?: boolean;
  /** Lines whose item is not in the list pass. */
  ignoreUnknown?: boolean;
}

/** Quantities are summed as decimals so that 0.1 + 0.2 + 0.7 is exactly 1 against a stock of 1. */
function quantityOf(line: StockCheckLine): MoneyDecimal {
  return addAmounts(Number.isFinite(line.qty) ? line.qty : 0);
}

/**
 * What is left of an item for the line being edited: its stock less every
 * other line of that item, never below 0.
 */
export function availableQtyForInventoryLine(
  itemId: string,
  lines: readonly StockCheckLine[],
  inventory: readonly StockCheckItem[],
  editingLineId?: string | null,
): number | 'unknown' | 'infinite' {
  const item = inventory.find((entry) => entry.id === itemId);
  if (!item) return 'unknown';
  if (isInfiniteStock(item.quantity)) return 'infinite';
  const taken = addAmounts(
    ...lines
      .filter((line) => line.inventoryItemId === itemId && (editingLineId == null || line.id !== editingLineId))
      .map(quantityOf),
  );
  const left = subtractAmount(item.quantity, taken).toNumber();
  return left > 0 ? left : 0;
}

/** One list of stock rows by id from several sources; a later source replaces an entry but keeps its first place. */
export function mergeStockCheckItems<T extends { id?: string | null }>(
  ...sources: (readonly (T | null | undefined)[] | null | undefined)[]
): T[] {
  const byId = new Map<string, T>();
  for (const source of sources) {
    for (const entry of source ?? []) {
      if (entry && typeof entry.id === 'string' && entry.id !== '') byId.set(entry.id, entry);
    }
  }
  return [...byId.values()];
}

function presentName(value: string | null | undefined): string | null {
  return typeof value === 'string' && value.trim() !== '' ? value : null;
}

/** Whether the lines take no more than the shelf holds; the first failure in line order is the answer. */
export function validateCartStock(
  lines: readonly StockCheckLine[],
  inventory: readonly StockCheckItem[],
  options: StockCheckOptions = {},
): StockCheckResult {
  if (options.allowNegative) return { ok: true };
  const totals = new Map<string, { qty: MoneyDecimal; firstName: string | null }>();
  for (const line of lines) {
    const id = line.inventoryItemId;
    if (!id) continue;
    const seen = totals.get(id);
    if (seen) seen.qty = seen.qty.plus(quantityOf(line));
    else totals.set(id, { qty: quantityOf(line), firstName: presentName(line.name) });
  }
  const byId = new Map(inventory.map((item) => [item.id, item]));
  for (const [id, { qty, firstName }] of totals) {
    const item = byId.get(id);
    const name = presentName(item?.name) ?? firstName ?? 'Item';
    if (!item) {
      if (options.ignoreUnknown) continue;
      return { ok: false, message: `${name} is no longer in inventory` };
    }
    if (!isInfiniteStock(item.quantity) && qty.greaterThan(item.quantity)) {
      return { ok: false, message: stockLimitMessage(name, item.quantity, item.unit) };
    }
  }
  return { ok: true };
}
