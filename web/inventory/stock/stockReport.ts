import { formatINR } from '@/foundation/format';
import { inventoryCategoryLabel, inventorySubcategoryLabel, parseInventoryCategory, parseInventorySubcategory } from '../categories/categoryTree';
import type { InventoryItem } from '../records/inventoryItem';
import { formatVariantSizeLine } from '../variants/variantSize';

export const STOCK_REPORT_TEXTS = {
  title: 'Stock report',
  description: 'Live KPIs, stock health chart, and searchable table — print when you need a hard copy.',
  back: 'Inventory',
  print: 'Print report',
  search: 'Search product, size, or barcode…',
  skus: 'SKUs',
  totalUnits: 'Total units',
  lowStock: 'Low stock',
  health: 'Stock health',
  healthNote: 'SKUs above vs at/below reorder',
  healthy: 'Healthy',
  loading: 'Loading stock report…',
  failed: 'Failed to load stock report',
  backToInventory: 'Back to inventory',
  low: 'LOW',
  unlimited: '∞',
  none: '—',
} as const;

export const STOCK_REPORT_COLUMNS = ['Product', 'Category', 'Barcode', 'Qty', 'Reorder', 'Price', 'Expiry'] as const;

const units = (value: number) => value.toLocaleString('en-IN', { maximumFractionDigits: 3 });

/** Low when the stock is limited and at or below its reorder level; an item at 0 with no level counts. */
export function isReportLow(item: InventoryItem): boolean {
  return !item.isUnlimited && item.quantity <= item.reorderLevel;
}

/** The items by name, kept when their name, size or barcode holds the search, in any letters. */
export function stockReportItems(items: readonly InventoryItem[], search: string): InventoryItem[] {
  const needle = search.trim().toLowerCase();
  const name = (item: InventoryItem) => item.displayName || item.name;
  return items
    .filter((item) => needle === '' || [name(item), item.size, item.barcode].some((text) => (text ?? '').toLowerCase().includes(needle)))
    .sort((a, b) => name(a).localeCompare(name(b), 'en-IN', { sensitivity: 'base' }));
}

export interface StockReportSummary {
  skus: number;
  totalUnits: number;
  low: number;
  healthy: number;
}

/** Unlimited items count as SKUs, but add no units and are never low. */
export function stockReportSummary(items: readonly InventoryItem[]): StockReportSummary {
  let totalUnits = 0;
  let low = 0;
  for (const item of items) {
    if (item.isUnlimited) continue;
    totalUnits += item.quantity;
    if (isReportLow(item)) low += 1;
  }
  return { skus: items.length, totalUnits, low, healthy: Math.max(0, items.length - low) };
}

export const stockUnitsText = units;

/** "12 Mar 2027" from a day or a timestamp; "—" when missing or unreadable. */
export function stockReportExpiryText(value: string | null): string {
  if (!value) return STOCK_REPORT_TEXTS.none;
  const day = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value.trim());
  // A bare day is that day wherever the PC is; a timestamp is read in the PC's zone.
  const date = day ? new Date(Date.UTC(Number(day[1]), Number(day[2]) - 1, Number(day[3]))) : new Date(value);
  if (Number.isNaN(date.getTime())) return STOCK_REPORT_TEXTS.none;
  return date.toLocaleDateString('en-IN', { day: 'numeric', month: 'short', year: 'numeric', ...(day ? { timeZone: 'UTC' } : {}) });
}

export interface StockReportRow {
  id: string;
  product: string;
  sizeLine: string | null;
  category: string;
  barcode: string;
  qty: string;
  low: boolean;
  reorder: string;
  price: string;
  expiry: string;
}

export function stockReportRow(item: InventoryItem, sectors: readonly string[]): StockReportRow {
  const categoryKey = parseInventoryCategory(item.sectorMeta) ?? item.product?.categoryKey ?? null;
  const sub = categoryKey ? inventorySubcategoryLabel(sectors, categoryKey, parseInventorySubcategory(item.sectorMeta)) : '';
  return {
    id: item.id,
    product: item.displayName || item.name,
    sizeLine: formatVariantSizeLine(item.size),
    category: categoryKey ? [inventoryCategoryLabel(sectors, categoryKey), sub].filter((t) => t !== '').join(' · ') : STOCK_REPORT_TEXTS.none,
    barcode: item.barcode ?? STOCK_REPORT_TEXTS.none,
    qty: item.isUnlimited ? STOCK_REPORT_TEXTS.unlimited : units(item.quantity),
    low: isReportLow(item),
    reorder: units(item.reorderLevel),
    price: item.sellPaise !== null ? formatINR(item.sellPaise) : STOCK_REPORT_TEXTS.none,
    expiry: stockReportExpiryText(item.expiryDate),
  };
}

export const stockReportFooterText = (lines: number) => `${lines} line(s) · Use A4 paper, turn off headers/footers in print settings.`;
export const moduleOffText = (label: string) => `${label} module is not enabled.`;
