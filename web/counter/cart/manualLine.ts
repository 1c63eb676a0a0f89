import type { StockCheckItem } from '@/inventory';
import type { CartLine } from './cartLine';
import { stockProblemForNewLine, type CartStockOptions } from './cartStock';
import { newLineId } from './cartOps';

export const MANUAL_LINE_TEXTS = {
  price: 'Enter a valid price',
  qty: 'Enter a valid quantity',
  name: 'Item name is required (or turn on blank item names in invoice settings)',
} as const;

/** The next number for an unnamed manual line: one above the largest whole-number name among manual lines. */
export function nextManualLineName(cart: readonly CartLine[]): string {
  let largest = 0;
  for (const line of cart) {
    if (line.inventoryItemId) continue;
    const name = line.name.trim();
    if (/^\d+$/.test(name)) largest = Math.max(largest, Number(name));
  }
  return String(largest + 1);
}

/** A stock item picked in the manual row: its details go onto the line. */
export interface ManualRowItem {
  id: string;
  name: string;
  productId?: string | null;
  barcode?: string | null;
  sku?: string | null;
  size?: string | null;
  color?: string | null;
  variantLabel?: string | null;
  unit?: string | null;
  itemKind?: string | null;
}

export interface ManualLineInput {
  name: string;
  qtyText: string;
  rateText: string;
  cart: readonly CartLine[];
  allowBlankManualItemName: boolean;
  item?: ManualRowItem | null;
  inventory?: readonly StockCheckItem[];
  stock?: CartStockOptions;
  makeId?: () => string;
}

function numberFrom(text: string): number | null {
  const trimmed = text.trim().replace(/,/g, '');
  if (trimmed === '' || !/^-?\d*(\.\d*)?$/.test(trimmed)) return null;
  const value = Number(trimmed);
  return Number.isFinite(value) ? value : null;
}

/** The manual row as a cart line, or the text that refuses it. */
export function buildManualLine(input: ManualLineInput): { ok: true; line: CartLine } | { ok: false; message: string } {
  const price = numberFrom(input.rateText);
  if (price === null || price < 0) return { ok: false, message: MANUAL_LINE_TEXTS.price };
  const qty = numberFrom(input.qtyText);
  if (qty === null || qty <= 0) return { ok: false, message: MANUAL_LINE_TEXTS.qty };
  const typed = input.name.trim();
  const item = input.item ?? null;
  if (typed === '' && (item !== null || !input.allowBlankManualItemName)) return { ok: false, message: MANUAL_LINE_TEXTS.name };
  const line: CartLine = {
    id: (input.makeId ?? newLineId)(),
    name: typed === '' ? nextManualLineName(input.cart) : typed,
    qty: Math.round(qty * 1000) / 1000,
    priceRupees: price,
  };
  if (item) {
    Object.assign(line, {
      inventoryItemId: item.id,
      productId: item.productId ?? null,
      barcode: item.barcode ?? null,
      sku: item.sku ?? null,
      size: item.size ?? null,
      color: item.color ?? null,
      variantLabel: item.variantLabel ?? null,
      unit: item.unit ?? null,
      itemKind: item.itemKind ?? null,
    });
    const problem = stockProblemForNewLine(input.cart, line, input.inventory ?? [], input.stock);
    if (problem) return { ok: false, message: problem };
  }
  return { ok: true, line };
}
