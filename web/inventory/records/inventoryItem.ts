import type { ItemKind } from '../sectors/itemKinds';
import { isInfiniteStock, isLowStockLevel } from '../stock/stockRules';
import { readCatalogPricingFields, readItemKind, type CatalogPricingRecord } from './catalogFields';
import {
  asRow,
  booleanOr,
  field,
  integerOr,
  integerOrNull,
  objectOrNull,
  paiseOrNull,
  paiseToStored,
  textList,
  textMap,
  textOr,
  textOrNull,
  type Row,
} from './recordFields';

/** The owning product as an inventory row carries it. */
export interface InventoryItemProduct extends CatalogPricingRecord {
  id: string | null;
  name: string;
  brand: string | null;
  itemKind: ItemKind;
  categoryKey: string | null;
}

/** One sellable variant with its own stock, barcode and price. */
export interface InventoryItem extends CatalogPricingRecord {
  id: string;
  productId: string | null;
  product: InventoryItemProduct | null;
  name: string;
  displayName: string;
  description: string | null;
  size: string | null;
  color: string | null;
  variantLabel: string | null;
  barcode: string | null;
  barcodeAliases: string[];
  sku: string | null;
  unit: string;
  /** Stock on hand; 9999 or more means unlimited. */
  quantity: number;
  /** Low-stock threshold; 0 means none. */
  reorderLevel: number;
  sellPaise: bigint | null;
  costPaise: bigint | null;
  costCodeLetter: string | null;
  expiryDate: string | null;
  sectorMeta: Row | null;
  attributes: Record<string, string>;
  hsnSac: string | null;
  isUnlimited: boolean;
  isLowStock: boolean;
  openingStockQty: number | null;
  openingStockDate: string | null;
  createdAt: string;
  branchId: string | null;
  /** Device store only: raised by one at every local stock change. */
  stockVersion?: number;
  /** Made on this device and not yet confirmed by the cloud. */
  _pendingSync?: true;
}

export const DEFAULT_ITEM_UNIT = 'pcs';

const COST_CODE_LETTER = /^[A-Z0-9]{1,4}$/;
const HSN_SAC = /^\d{1,8}$/;

function readProduct(value: unknown): InventoryItemProduct | null {
  const row = asRow(value);
  if (!row) return null;
  return {
    id: textOrNull(field(row, 'id')),
    name: textOr(field(row, 'name'), ''),
    brand: textOrNull(field(row, 'brand')),
    itemKind: readItemKind(field(row, 'itemKind')),
    categoryKey: textOrNull(field(row, 'categoryKey')),
    ...readCatalogPricingFields(row),
  };
}

function readCostCodeLetter(value: unknown): string | null {
  const text = textOrNull(value)?.toUpperCase() ?? null;
  return text !== null && COST_CODE_LETTER.test(text) ? text : null;
}

function readHsnSac(value: unknown): string | null {
  const text = textOrNull(typeof value === 'number' ? String(value) : value);
  return text !== null && HSN_SAC.test(text) ? text : null;
}

/**
 * Reads one inventory row (a cloud answer, a product's variant or a record of the device's
 * store). Null when it has no id; otherwise every field has a value of its type, and the
 * unlimited and low-stock marks are worked out when the row does not carry them.
 */
export function readInventoryItem(value: unknown, options: { defaultUnit?: string } = {}): InventoryItem | null {
  const row = asRow(value);
  const id = row && textOrNull(field(row, 'id'));
  if (!row || !id) return null;
  const quantity = integerOr(field(row, 'quantity'), 0);
  const reorderLevel = Math.max(0, integerOr(field(row, 'reorderLevel'), 0));
  const unlimited = booleanOr(field(row, 'isUnlimited'), isInfiniteStock(quantity));
  const item: InventoryItem = {
    id,
    productId: textOrNull(field(row, 'productId')),
    product: readProduct(field(row, 'product')),
    name: textOr(field(row, 'name'), ''),
    displayName: textOr(field(row, 'displayName'), textOr(field(row, 'name'), '')),
    description: textOrNull(field(row, 'description')),
    size: textOrNull(field(row, 'size')),
    color: textOrNull(field(row, 'color')),
    variantLabel: textOrNull(field(row, 'variantLabel')),
    barcode: textOrNull(field(row, 'barcode')),
    barcodeAliases: textList(field(row, 'barcodeAliases')),
    sku: textOrNull(field(row, 'sku')),
    unit: textOr(field(row, 'unit'), options.defaultUnit ?? DEFAULT_ITEM_UNIT),
    quantity,
    reorderLevel,
    sellPaise: paiseOrNull(field(row, 'sellPaise')),
    costPaise: paiseOrNull(field(row, 'costPaise')),
    costCodeLetter: readCostCodeLetter(field(row, 'costCodeLetter')),
    expiryDate: textOrNull(field(row, 'expiryDate')),
    sectorMeta: objectOrNull(field(row, 'sectorMeta')),
    attributes: textMap(field(row, 'attributes')),
    ...readCatalogPricingFields(row),
    hsnSac: readHsnSac(field(row, 'hsnSac')),
    isUnlimited: unlimited,
    // Read from the row's own figures, never taken from an answer's flag: a row whose stock was
    // stepped or pulled since the answer was made must not keep the old verdict.
    isLowStock: isLowStockLevel(quantity, reorderLevel),
    openingStockQty: integerOrNull(field(row, 'openingStockQty')),
    openingStockDate: textOrNull(field(row, 'openingStockDate')),
    createdAt: textOr(field(row, 'createdAt'), ''),
    branchId: textOrNull(field(row, 'branchId')),
  };
  const stockVersion = integerOrNull(field(row, 'stockVersion'));
  if (stockVersion !== null) item.stockVersion = stockVersion;
  if (field(row, '_pendingSync') === true) item._pendingSync = true;
  return item;
}

/** Reads a list of inventory rows, dropping the ones without an id. */
export function readInventoryItems(value: unknown): InventoryItem[] {
  if (!Array.isArray(value)) return [];
  return value.map((row) => readInventoryItem(row)).filter((item): item is InventoryItem => item !== null);
}

/** The item as plain JSON for a store or a request: paise go back to their text form. */
export function toStoredInventoryItem(item: InventoryItem): Row {
  return { ...item, sellPaise: paiseToStored(item.sellPaise), costPaise: paiseToStored(item.costPaise) };
}
