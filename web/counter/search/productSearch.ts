import type { InventoryItem } from '@/inventory';
import { inventoryProductId } from '../cart/inventoryLine';

/** One product of the loaded catalogue, with how many stock rows (variants) it has. */
export interface ProductHit {
  id: string;
  name: string;
  variantCount: number;
}

/** The key an item is grouped under: its product, else its lower-cased name. */
export function productKeyOf(item: Pick<InventoryItem, 'productId' | 'product' | 'name'>): string {
  return inventoryProductId(item) ?? `name:${item.name.trim().toLowerCase()}`;
}

/** The loaded catalogue as products, sorted by name. */
export function groupInventoryProducts(items: readonly InventoryItem[]): ProductHit[] {
  const groups = new Map<string, ProductHit>();
  for (const item of items) {
    const key = productKeyOf(item);
    const hit = groups.get(key);
    if (hit) hit.variantCount += 1;
    else groups.set(key, { id: key, name: item.product?.name?.trim() || item.name, variantCount: 1 });
  }
  return [...groups.values()].sort((a, b) => byName.compare(a.name, b.name));
}

// One collator for every sort: the same order as `localeCompare(…, 'en-IN')`, many times faster.
const byName = new Intl.Collator('en-IN');
const groupedOnce = new WeakMap<readonly InventoryItem[], readonly ProductHit[]>();

/**
 * `groupInventoryProducts` of one loaded catalogue, worked out the first time it is asked for
 * and shared after that (treat the answer as read-only).
 */
export function groupedInventoryProducts(items: readonly InventoryItem[]): readonly ProductHit[] {
  let products = groupedOnce.get(items);
  if (!products) {
    products = groupInventoryProducts(items);
    groupedOnce.set(items, products);
  }
  return products;
}

/** Products whose name holds every typed word (any case), at most `limit`. */
export function filterProductHits(products: readonly ProductHit[], text: string, limit = 150): ProductHit[] {
  const words = text.toLowerCase().split(/\s+/).filter((word) => word !== '');
  if (words.length === 0) return [];
  const out: ProductHit[] = [];
  for (const product of products) {
    const name = product.name.toLowerCase();
    if (words.every((word) => name.includes(word))) out.push(product);
    if (out.length >= limit) break;
  }
  return out;
}

/** The loaded stock rows of one product. */
export function filterInventoryByProduct(items: readonly InventoryItem[], productKey: string): InventoryItem[] {
  return items.filter((item) => productKeyOf(item) === productKey);
}

export function formatVariantCount(n: number): string {
  return n === 1 ? '1 variant' : `${n} variants`;
}

export const SEARCH_TEXTS = {
  searching: 'Searching products…',
  noMatch: 'No matching product — check spelling or use Select from inventory',
  noVariants: 'No variants found for this product',
  pickVariant: 'Pick size / variant',
  variantSearch: 'Search size, SKU or barcode…',
  selectFromInventory: 'Select from inventory',
  manualRowPick: 'The item’s details and rate go onto the manual row.',
} as const;

/** Whether the scan box shows product hits for this text: not for codes, nor digits alone. */
export function searchesLocally(text: string, barcodeLike: boolean): boolean {
  const trimmed = text.trim();
  if (trimmed === '' || barcodeLike) return false;
  return !/^\d{4,}$/.test(trimmed);
}
