import { INFINITE_STOCK_QTY } from '../stock/stockRules';
import { hasMenuBilling, hasServiceCatalog } from './sectorCapabilities';
import type { SectorsInput } from './shopSectors';

export const ITEM_KINDS = ['PRODUCT', 'SERVICE', 'MENU_ITEM'] as const;
export type ItemKind = (typeof ITEM_KINDS)[number];

export const ITEM_KIND_PICKER_LABEL = 'Item type';
export const ITEM_KIND_LABELS: Readonly<Record<ItemKind, string>> = {
  PRODUCT: 'Product',
  SERVICE: 'Service',
  MENU_ITEM: 'Menu item',
};

export function isItemKind(value: unknown): value is ItemKind {
  return typeof value === 'string' && (ITEM_KINDS as readonly string[]).includes(value);
}

/** Services and menu items carry no stock: their variants start unlimited with no reorder level. */
export function isNonStockItemKind(kind: unknown): boolean {
  return kind === 'SERVICE' || kind === 'MENU_ITEM';
}

/** What a new item is unless the user picks otherwise. */
export function defaultItemKindForSectors(sectors: SectorsInput): ItemKind {
  const menu = hasMenuBilling(sectors);
  const services = hasServiceCatalog(sectors);
  if (menu && !services) return 'MENU_ITEM';
  if (services && !menu) return 'SERVICE';
  return 'PRODUCT';
}

/** The catalogue's name in navigation and headings. */
export function catalogLabelForSectors(sectors: SectorsInput): 'Menu' | 'Services' | 'Catalog' | 'Inventory' {
  const menu = hasMenuBilling(sectors);
  const services = hasServiceCatalog(sectors);
  if (menu && services) return 'Catalog';
  if (menu) return 'Menu';
  if (services) return 'Services';
  return 'Inventory';
}

export function addItemLabelForKind(kind: unknown): string {
  if (kind === 'MENU_ITEM') return 'Add menu item';
  if (kind === 'SERVICE') return 'Add service';
  return 'Add product';
}

/** The kinds a new item may have: always products, then services and menu items as the trades allow. */
export function itemKindsOfferedForSectors(sectors: SectorsInput): ItemKind[] {
  const kinds: ItemKind[] = ['PRODUCT'];
  if (hasServiceCatalog(sectors)) kinds.push('SERVICE');
  if (hasMenuBilling(sectors)) kinds.push('MENU_ITEM');
  return kinds;
}

/** The "Item type" picker appears only when the trades offer more than products. */
export function showsItemKindPicker(sectors: SectorsInput): boolean {
  return itemKindsOfferedForSectors(sectors).length > 1;
}

/** Opening stock of a new variant: unlimited with no reorder level for non-stock kinds. */
export function initialStockForItemKind(kind: unknown): { quantity: number; reorderLevel: number } | null {
  return isNonStockItemKind(kind) ? { quantity: INFINITE_STOCK_QTY, reorderLevel: 0 } : null;
}
