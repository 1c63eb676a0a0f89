import { readCatalogNumber } from '@/inventory/pricing';
import { isItemKind, type ItemKind } from '@/inventory/sectors';
import { isRecord, parseStoredJson, presentText } from '@/counter/storedFields';

/**
 * A stored sale as the cloud service or the local store returns it. Every
 * field is read defensively: the record may be older, partial or damaged.
 */
export interface StoredSaleRecord {
  id?: unknown;
  billNumber?: unknown;
  invoiceKind?: unknown;
  customerId?: unknown;
  customerName?: unknown;
  customerPhone?: unknown;
  customerGstin?: unknown;
  salesBoyName?: unknown;
  staffId?: unknown;
  paymentMethod?: unknown;
  itemsJson?: unknown;
  items?: unknown;
  pricingJson?: unknown;
  totalPaise?: unknown;
  gstPaise?: unknown;
  notes?: unknown;
  createdAt?: unknown;
  createdBy?: unknown;
  organization?: unknown;
  upiVpa?: unknown;
  upiPayeeName?: unknown;
  upiQrLabel?: unknown;
  einvoice?: unknown;
  linkedExchangeReturn?: unknown;
  kotJson?: unknown;
  _pendingSync?: unknown;
  [key: string]: unknown;
}

export type SaleItemKind = ItemKind;

/** One line of a stored sale. */
export interface SaleItem {
  name: string;
  qty: number;
  priceRupees: number;
  inventoryItemId?: string;
  productId?: string;
  barcode?: string;
  sku?: string;
  size?: string;
  color?: string;
  variantLabel?: string;
  unit?: string;
  staffId?: string;
  staffName?: string;
  hsnSac?: string;
  itemKind?: SaleItemKind;
  costPaisePerUnit?: number;
  catalogDiscountKind?: 'PERCENT' | 'FIXED';
  catalogDiscountValue?: number;
  catalogDiscountPercentApplied?: number;
  /** The line took no bill discount (the membership sale line). */
  skipBillDiscounts?: boolean;
  lineRole?: string;
  listPriceRupees?: number;
}

const TEXT_FIELDS = [
  'inventoryItemId',
  'productId',
  'barcode',
  'sku',
  'size',
  'color',
  'variantLabel',
  'unit',
  'staffId',
  'staffName',
  'hsnSac',
  'lineRole',
] as const satisfies readonly (keyof SaleItem)[];

const NUMBER_FIELDS = [
  'costPaisePerUnit',
  'catalogDiscountValue',
  'catalogDiscountPercentApplied',
  'listPriceRupees',
] as const satisfies readonly (keyof SaleItem)[];

function readItem(source: Record<string, unknown>): SaleItem | null {
  const name = presentText(source.name);
  const qty = readCatalogNumber(source.qty);
  if (name === null || qty === null || qty <= 0) return null;
  const item: SaleItem = { name, qty, priceRupees: readCatalogNumber(source.priceRupees) ?? 0 };
  for (const key of TEXT_FIELDS) {
    const value = presentText(source[key]);
    if (value !== null) item[key] = value;
  }
  for (const key of NUMBER_FIELDS) {
    const value = readCatalogNumber(source[key]);
    if (value !== null) item[key] = value;
  }
  if (isItemKind(source.itemKind)) item.itemKind = source.itemKind;
  if (source.catalogDiscountKind === 'PERCENT' || source.catalogDiscountKind === 'FIXED') {
    item.catalogDiscountKind = source.catalogDiscountKind;
  }
  if (source.skipBillDiscounts === true) item.skipBillDiscounts = true;
  return item;
}

/** The lines of a stored list that can be billed: objects with a name and a quantity above 0. */
export function parseSaleItems(list: unknown): SaleItem[] {
  if (!Array.isArray(list)) return [];
  return list.filter(isRecord).flatMap((source) => readItem(source) ?? []);
}

function listOf(value: unknown): unknown[] | null {
  const parsed = parseStoredJson(value);
  return Array.isArray(parsed) ? parsed : null;
}

/** The stored line list of a sale, as stored: `itemsJson` (a list or its JSON text), else `items`, else none. */
export function saleLineItems(sale: StoredSaleRecord | null | undefined): unknown[] {
  if (!sale) return [];
  return listOf(sale.itemsJson) ?? listOf(sale.items) ?? [];
}

/** The billable lines of a stored sale. */
export function saleItemsOf(sale: StoredSaleRecord | null | undefined): SaleItem[] {
  return parseSaleItems(saleLineItems(sale));
}

/**
 * A sale from the local store with its line list under both names that readers
 * look for. The list is kept as stored, so nothing of it is lost on the way.
 */
export function normalizeLocalSaleRecord<T extends StoredSaleRecord>(sale: T): T & { itemsJson: unknown[]; items: unknown[] } {
  const items = saleLineItems(sale);
  return { ...sale, itemsJson: items, items };
}

/** The key that tells a sale's lines apart: the stock item and price, else the name and price. */
export function saleLineKey(item: Pick<SaleItem, 'name' | 'priceRupees' | 'inventoryItemId'>): string {
  if (item.inventoryItemId) return `inv:${item.inventoryItemId}:${item.priceRupees}`;
  return `name:${item.name.trim().toLowerCase()}:${item.priceRupees}`;
}

/** A stored line as a cart line to bill again. */
export interface DraftCartLine {
  name: string;
  qty: number;
  priceRupees: number;
  size?: string;
  color?: string;
  variantLabel?: string;
  sku?: string;
  barcode?: string;
  skipBillDiscounts?: boolean;
  itemKind?: SaleItemKind;
}

export function saleLinesToDraftCart(items: readonly SaleItem[]): DraftCartLine[] {
  return items.map((item) => {
    const line: DraftCartLine = { name: item.name, qty: item.qty, priceRupees: item.priceRupees };
    for (const key of ['size', 'color', 'variantLabel', 'sku', 'barcode'] as const) {
      if (item[key] !== undefined) line[key] = item[key];
    }
    if (item.skipBillDiscounts) line.skipBillDiscounts = true;
    if (item.itemKind) line.itemKind = item.itemKind;
    return line;
  });
}
