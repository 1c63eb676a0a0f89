import { minSellPaiseOf, sortByMrpAsc } from '../pricing/priceOrdering';
import type { CatalogProduct } from '../records/catalogProduct';
import type { InventoryItem } from '../records/inventoryItem';
import { matchesVariantSearch, variantSearchHaystack, variantSubtitle } from '../variants';
import { variantOptionView } from '../pickers/variantOption';
import { isLowStockLevel } from './stockRules';

export type StockFilter = 'all' | 'variants' | 'low' | 'no-barcode';
export type AgeFilter = 'all' | '3m' | '6m' | '7m' | '1y' | 'custom-days' | 'custom-date';

export const STOCK_FILTER_LABELS: Readonly<Record<StockFilter, string>> = {
  all: 'All products',
  variants: 'With sizes',
  low: 'Low stock',
  'no-barcode': 'Missing barcode',
};
export const AGE_FILTER_LABELS: Readonly<Record<AgeFilter, string>> = {
  all: 'Any age',
  '3m': '3+ months old',
  '6m': '6+ months old',
  '7m': '7+ months old',
  '1y': '1+ year old',
  'custom-days': 'Custom days',
  'custom-date': 'Before date',
};
export const AGE_FILTER_DAYS = { '3m': 90, '6m': 180, '7m': 210, '1y': 365 } as const;
const DAY_MS = 86_400_000;

/**
 * The moment before which a product must have been added to stay listed; null when the filter is
 * off or its number or date cannot be used.
 */
export function ageCutoffMs(filter: AgeFilter, customDays: string, customDate: string, nowMs: number): number | null {
  if (filter === 'all') return null;
  if (filter === 'custom-days') {
    const text = customDays.replace(/,/g, '').trim();
    const days = /^\d+(\.\d+)?$/.test(text) ? Number(text) : NaN;
    return Number.isFinite(days) && days > 0 ? nowMs - days * DAY_MS : null;
  }
  if (filter === 'custom-date') {
    const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(customDate.trim());
    if (!m) return null;
    const day = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
    return day.getMonth() === Number(m[2]) - 1 && day.getDate() === Number(m[3]) ? day.getTime() : null;
  }
  return nowMs - AGE_FILTER_DAYS[filter] * DAY_MS;
}

function compareText(a: string | null | undefined, b: string | null | undefined): number {
  return (a ?? '').localeCompare(b ?? '');
}

/** A product's variants: cheapest first, then size, then id. */
export function orderVariants(variants: readonly InventoryItem[]): InventoryItem[] {
  return sortByMrpAsc(variants, (v) => v.sellPaise, (a, b) => compareText(a.size, b.size) || compareText(a.id, b.id));
}

/** Products by their cheapest variant, products without any price last, ties by name. */
export function orderProducts(products: readonly CatalogProduct[]): CatalogProduct[] {
  const withVariants = products.map((p) => ({ ...p, variants: orderVariants(p.variants) }));
  return sortByMrpAsc(withVariants, (p) => minSellPaiseOf(p.variants), (a, b) => compareText(a.name, b.name));
}

export interface LabelLookup {
  category: (key: string | null) => string;
  subCategory: (categoryKey: string | null, key: string | null) => string | null;
}

export interface IndexedProduct {
  product: CatalogProduct;
  haystack: string;
}

/** The products in list order with their search text, built once per list. */
export function indexProducts(products: readonly CatalogProduct[], labels: LabelLookup): IndexedProduct[] {
  return orderProducts(products).map((product) => ({
    product,
    haystack: [
      product.name,
      product.brand,
      product.description,
      labels.category(product.categoryKey),
      labels.subCategory(product.categoryKey, product.subCategoryKey),
      product.supplierName,
      ...product.variants.map((v) => variantSearchHaystack({ ...variantOptionView(v), productName: product.name })),
    ]
      .filter((p): p is string => typeof p === 'string' && p !== '')
      .join(' ')
      .toLowerCase(),
  }));
}

export interface StockListFilters {
  search: string;
  category: string | null;
  subCategory: string | null;
  stock: StockFilter;
  /** Products added after this moment are hidden; null: no age filter. */
  ageCutoffMs: number | null;
}

function passesStock(p: CatalogProduct, filter: StockFilter): boolean {
  if (filter === 'variants') return p.variants.length >= 2;
  if (filter === 'low') return lowVariantCount(p) > 0;
  if (filter === 'no-barcode') return p.variants.some((v) => !v.barcode);
  return true;
}

export function filterProducts(indexed: readonly IndexedProduct[], f: StockListFilters): CatalogProduct[] {
  const out: CatalogProduct[] = [];
  for (const { product, haystack } of indexed) {
    if (f.category !== null && product.categoryKey !== f.category) continue;
    if (f.subCategory !== null && product.subCategoryKey !== f.subCategory) continue;
    if (!passesStock(product, f.stock)) continue;
    if (f.ageCutoffMs !== null) {
      const created = Date.parse(product.createdAt);
      if (Number.isFinite(created) && created > f.ageCutoffMs) continue;
    }
    if (f.search.trim() !== '' && !matchesVariantSearch(haystack, f.search.trim())) continue;
    out.push(product);
  }
  return out;
}

/** The stock a row shows: a step on its way counts before the list has it. */
export type ShownQuantity = (item: InventoryItem) => number;

const storedQuantity: ShownQuantity = (item) => item.quantity;

/** Whether a variant shows as low at the stock it shows. */
export function isVariantLow(item: InventoryItem, quantityOf: ShownQuantity = storedQuantity): boolean {
  return isLowStockLevel(quantityOf(item), item.reorderLevel);
}

/** The product's variants that show as low. */
export function lowVariantCount(product: CatalogProduct, quantityOf: ShownQuantity = storedQuantity): number {
  return product.variants.reduce((n, v) => n + (isVariantLow(v, quantityOf) ? 1 : 0), 0);
}

export function stockCounters(products: readonly CatalogProduct[], quantityOf: ShownQuantity = storedQuantity): {
  products: number;
  variants: number;
  low: number;
  missingBarcode: number;
  units: number;
} {
  let variants = 0;
  let low = 0;
  let missingBarcode = 0;
  let units = 0;
  for (const p of products) {
    variants += p.variants.length;
    for (const v of p.variants) {
      if (isVariantLow(v, quantityOf)) low += 1;
      if (!v.barcode) missingBarcode += 1;
      if (!v.isUnlimited) units += quantityOf(v);
    }
  }
  return { products: products.length, variants, low, missingBarcode, units };
}

/** A variant row's label: its own label, else its subtitle, else its size, else the product name. */
export function variantRowLabel(v: InventoryItem, productName: string): string {
  return v.variantLabel ?? (variantSubtitle(variantOptionView(v)) || v.size || productName);
}

/** One product shows its single variant's stock and steps; the others expand into variant rows. */
export function isSingleVariantProduct(p: CatalogProduct): boolean {
  return p.variants.length === 1 && !p.hasVariants;
}
