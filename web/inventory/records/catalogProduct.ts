import { type ItemKind } from '../sectors/itemKinds';
import { readCatalogPricingFields, readItemKind, type CatalogPricingRecord } from './catalogFields';
import { readInventoryItems, type InventoryItem } from './inventoryItem';
import { asRow, booleanOr, field, integerOr, textOr, textOrNull } from './recordFields';

/** A catalogue product: the name, kind and pricing defaults shared by its variants. */
export interface CatalogProduct extends CatalogPricingRecord {
  /** List key: the product id, or the server's key for an imported stock row without a product. */
  key: string;
  /** Null for an imported row, which cannot be edited, deleted or given variants. */
  id: string | null;
  name: string;
  brand: string | null;
  description: string | null;
  itemKind: ItemKind;
  categoryKey: string | null;
  subCategoryKey: string | null;
  supplierName: string | null;
  unit: string;
  hasVariants: boolean;
  variantAxis: string | null;
  isLegacy: boolean;
  createdAt: string;
  totalQuantity: number;
  lowStockCount: number;
  variants: InventoryItem[];
}

export const IMPORTED_PRODUCT_TAG = 'Imported';

/** Reads one product row; null when it has neither a key nor an id. */
export function readCatalogProduct(value: unknown): CatalogProduct | null {
  const row = asRow(value);
  if (!row) return null;
  const id = textOrNull(field(row, 'id'));
  const key = textOrNull(field(row, 'key')) ?? id;
  if (!key) return null;
  const variants = readInventoryItems(field(row, 'variants'));
  return {
    key,
    id,
    name: textOr(field(row, 'name'), ''),
    brand: textOrNull(field(row, 'brand')),
    description: textOrNull(field(row, 'description')),
    itemKind: readItemKind(field(row, 'itemKind')),
    categoryKey: textOrNull(field(row, 'categoryKey')),
    subCategoryKey: textOrNull(field(row, 'subCategoryKey')),
    supplierName: textOrNull(field(row, 'supplierName')),
    unit: textOr(field(row, 'unit'), 'pcs'),
    hasVariants: booleanOr(field(row, 'hasVariants'), false),
    variantAxis: textOrNull(field(row, 'variantAxis')),
    ...readCatalogPricingFields(row),
    isLegacy: booleanOr(field(row, 'isLegacy'), false),
    createdAt: textOr(field(row, 'createdAt'), ''),
    totalQuantity: integerOr(field(row, 'totalQuantity'), variants.reduce((sum, v) => sum + v.quantity, 0)),
    // Counted from the variants as read, so the count and their badges always agree.
    lowStockCount: variants.filter((v) => v.isLowStock).length,
    variants,
  };
}

/** Reads the product list answer, dropping rows without a key. */
export function readCatalogProducts(value: unknown): CatalogProduct[] {
  if (!Array.isArray(value)) return [];
  return value.map(readCatalogProduct).filter((p): p is CatalogProduct => p !== null);
}
