import { formatINR } from '@/foundation/format';
import { sortByMrpAsc } from '../pricing/priceOrdering';
import type { InventoryItem } from '../records/inventoryItem';
import { formatStockDisplay, isInfiniteStock } from '../stock/stockRules';
import { variantDisplayName, variantSearchHaystack, matchesVariantSearch, type VariantView } from '../variants';

/** A variant as lists deliver it: an `InventoryItem` or a picker row with the same fields. */
export type VariantOption = Pick<InventoryItem, 'id' | 'name' | 'quantity'> &
  Partial<Pick<InventoryItem, 'size' | 'color' | 'variantLabel' | 'sku' | 'barcode' | 'unit' | 'description'>> & {
    product?: { name?: string | null; brand?: string | null } | null;
    sellPaise?: bigint | string | number | null;
    costPaise?: bigint | string | number | null;
  };

/** The display fields of a variant: its product's name and brand over its own. */
export function variantOptionView(v: VariantOption): VariantView {
  return {
    productName: v.product?.name ?? v.name,
    name: v.name,
    size: v.size ?? null,
    color: v.color ?? null,
    variantLabel: v.variantLabel ?? null,
    brand: v.product?.brand ?? null,
    sku: v.sku ?? null,
    barcode: v.barcode ?? null,
    unit: v.unit ?? null,
    description: v.description ?? null,
    sellPaise: v.sellPaise ?? null,
  };
}

/** The text a purchase line stores as its product name. */
export function variantOptionText(v: VariantOption): string {
  return variantDisplayName(variantOptionView(v));
}

/** Limited stock at 0 or below: listed, never chosen. */
export function isOutOfStockOption(v: Pick<VariantOption, 'quantity'>): boolean {
  return !isInfiniteStock(v.quantity) && v.quantity <= 0;
}

function compareText(a: string | null | undefined, b: string | null | undefined): number {
  return (a ?? '').localeCompare(b ?? '');
}

/** Cheapest first, missing prices last, ties by name and then size. */
export function orderVariantOptions<T extends VariantOption>(options: readonly T[]): T[] {
  return sortByMrpAsc(options, (o) => o.sellPaise, (a, b) => compareText(a.name, b.name) || compareText(a.size, b.size));
}

/** Each option with its search text, built once per list rather than per keystroke. */
export function indexVariantOptions<T extends VariantOption>(options: readonly T[]): { option: T; haystack: string }[] {
  return orderVariantOptions(options).map((option) => ({ option, haystack: variantSearchHaystack(variantOptionView(option)) }));
}

export function filterIndexedOptions<T extends VariantOption>(
  indexed: readonly { option: T; haystack: string }[],
  query: string,
  limit: number,
): T[] {
  const q = query.trim();
  const out: T[] = [];
  for (const entry of indexed) {
    if (out.length >= limit) break;
    if (q === '' || matchesVariantSearch(entry.haystack, q)) out.push(entry.option);
  }
  return out;
}

function priceText(v: VariantOption, key: 'sellPaise' | 'costPaise'): string | null {
  const value = v[key];
  if (value === null || value === undefined || value === '') return null;
  try {
    return formatINR(value);
  } catch {
    return null;
  }
}

export function variantPriceText(v: VariantOption): string | null {
  return priceText(v, 'sellPaise');
}

export interface VariantSelectShow {
  showStock?: boolean;
  showPrice?: boolean;
  showCost?: boolean;
}

/** One option of the plain drop-down: "<name> · <barcode> — cost <cost> — <price> (<stock>)". */
export function variantSelectOptionText(v: VariantOption, show: VariantSelectShow = {}): string {
  const { showStock = true, showPrice = true, showCost = false } = show;
  let text = variantDisplayName(variantOptionView(v));
  if (v.barcode) text += ` · ${v.barcode}`;
  const cost = showCost ? priceText(v, 'costPaise') : null;
  if (cost) text += ` — cost ${cost}`;
  const price = showPrice ? priceText(v, 'sellPaise') : null;
  if (price) text += ` — ${price}`;
  if (showStock) text += ` (${formatStockDisplay(v.quantity, v.unit)})`;
  return text;
}
