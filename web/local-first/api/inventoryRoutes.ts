/** Stock reads from the device: search, barcode lookup, the item picker and the categories. */
import { hasPermission } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { resolveShopLabelBranding } from '@/counter/settings';
import { findItemByBarcode, type BarcodedItem } from '@/inventory/barcodes';
import { isLowStockLevel } from '@/inventory/stock/stockRules';
import { inBranchScope, inventoryBranchScope } from './branchScope';
import { cursorPage, idOf, isRecord, limitParam, numberOf, param, textOf, type LocalRecord, type LocalRequest } from './localRequest';

export async function scopedStockRows(req: LocalRequest): Promise<LocalRecord[]> {
  const branch = await inventoryBranchScope(req.orgId);
  return (await req.rows('inventory')).filter((row) => inBranchScope(row, branch));
}

function productOf(row: LocalRecord): LocalRecord | null {
  return isRecord(row.product) ? row.product : null;
}

function lower(value: unknown): string {
  return (textOf(value) ?? '').toLowerCase();
}

function compareText(a: unknown, b: unknown): number {
  const [x, y] = [textOf(a) ?? '', textOf(b) ?? ''];
  return x < y ? -1 : x > y ? 1 : 0;
}

/** Cheapest first; rows without a readable price last; ties by name, then size. */
export function byPrice(a: LocalRecord, b: LocalRecord): number {
  const [x, y] = [numberOf(a.sellPaise), numberOf(b.sellPaise)];
  if (x !== y) {
    if (x === null) return 1;
    if (y === null) return -1;
    return x - y;
  }
  return compareText(a.name, b.name) || compareText(a.size, b.size);
}

/** A typed amount such as "₹1,299.50" as paise, or null when the query is no amount. */
export function queryAsPaise(query: string): number | null {
  const bare = query.replace(/[₹,\s]/g, '');
  if (!/^\d+(\.\d{1,2})?$/.test(bare)) return null;
  const [whole = '0', fraction = ''] = bare.split('.');
  return Number(whole) * 100 + Number(fraction.padEnd(2, '0'));
}

function matchesSearch(row: LocalRecord, query: string, paise: number | null): boolean {
  const product = productOf(row);
  const fields = [row.name, row.barcode, row.sku, row.size, row.color, row.variantLabel, product?.name, product?.brand];
  if (fields.some((field) => lower(field).includes(query))) return true;
  return paise !== null && numberOf(row.sellPaise) === paise;
}

/** The product a row belongs to: its product record, else its name. */
export function productKeyOf(row: LocalRecord): string {
  const product = idOf(productOf(row)?.id);
  return product !== '' ? product : `name:${lower(row.name)}`;
}

export async function inventoryLookup(req: LocalRequest): Promise<unknown> {
  const code = param(req.params, 'barcode');
  const rows = await scopedStockRows(req);
  const found = code ? findItemByBarcode(rows as (LocalRecord & BarcodedItem)[], code) : undefined;
  if (!found) throw new Error('No product for this barcode');
  return found;
}

function paiseText(value: unknown): string | null {
  const amount = numberOf(value);
  return amount === null ? null : String(Math.round(amount));
}

export async function inventoryReads(req: LocalRequest): Promise<unknown> {
  const rows = await scopedStockRows(req);
  const rest = req.path.slice('/api/v1/shop/inventory'.length);
  const itemId = /^\/([^/]+)$/.exec(rest)?.[1];
  if (itemId !== undefined) return inventoryItem(req, rows, decodeURIComponent(itemId));

  const query = param(req.params, 'q')?.toLowerCase();
  if (query) {
    const paise = queryAsPaise(query);
    const matches = rows.filter((row) => matchesSearch(row, query, paise)).sort(byPrice);
    const page = cursorPage(matches, req.params, limitParam(req.params, 500, 1, 1000));
    return { data: page.items, meta: { nextCursor: page.nextCursor, hasMore: page.hasMore } };
  }
  const forBilling = req.params.get('for') === 'billing';
  const productId = param(req.params, 'productId');
  if (productId && forBilling) return rows.filter((row) => productKeyOf(row) === productId).sort(byPrice);
  if (forBilling) return { data: [...rows].sort(byPrice), meta: { totalCount: rows.length, searchMode: false } };
  if (req.params.get('paginated') === '1') {
    const page = cursorPage(rows, req.params, limitParam(req.params, 500, 1, 500));
    return { data: page.items, meta: { nextCursor: page.nextCursor, hasMore: page.hasMore } };
  }
  return rows;
}

async function inventoryItem(req: LocalRequest, rows: readonly LocalRecord[], id: string): Promise<unknown> {
  const row = rows.find((entry) => idOf(entry.id) === id);
  if (!row) throw new Error('Inventory item not found');
  const meta = await req.db.getMeta(req.orgId);
  const shopName = textOf(useAuthStore.getState().activeOrganizationName) ?? 'Shop';
  return {
    item: {
      id: idOf(row.id),
      name: textOf(row.name),
      description: textOf(row.description),
      size: textOf(row.size),
      barcode: textOf(row.barcode),
      unit: textOf(row.unit) ?? 'pc',
      sellPaise: paiseText(row.sellPaise),
      costPaise: paiseText(row.costPaise),
      costCodeLetter: textOf(row.costCodeLetter),
    },
    branding: resolveShopLabelBranding(shopName, meta?.invoiceSettings),
  };
}

export async function pickerVariant(req: LocalRequest): Promise<unknown> {
  const id = req.segments[0] ?? '';
  const row = (await scopedStockRows(req)).find((entry) => idOf(entry.id) === id);
  if (!row) throw new Error('Variant not found');
  const productId = textOf(row.productId) ?? textOf(productOf(row)?.id);
  return { productId, variant: row };
}

export async function pickerProducts(req: LocalRequest): Promise<unknown> {
  const groups = new Map<string, { id: string; name: string; variantCount: number }>();
  for (const row of await scopedStockRows(req)) {
    const key = productKeyOf(row);
    const group = groups.get(key);
    if (group) group.variantCount += 1;
    else groups.set(key, { id: key, name: textOf(productOf(row)?.name) ?? textOf(row.name) ?? '', variantCount: 1 });
  }
  let list = [...groups.values()];
  const words = (param(req.params, 'q') ?? '').toLowerCase().split(/\s+/).filter(Boolean);
  if (words.length > 0) list = list.filter((group) => words.every((word) => group.name.toLowerCase().includes(word))).slice(0, 500);
  const items = list
    .sort((a, b) => compareText(a.name, b.name) || compareText(a.id, b.id))
    .map((group) => ({ id: group.id, name: group.name, brand: null, variantCount: group.variantCount, hasVariants: group.variantCount > 1 }));
  return cursorPage(items, req.params, limitParam(req.params, 40, 1, 100));
}

export async function pickerProductVariants(req: LocalRequest): Promise<unknown> {
  const key = req.segments[0] ?? '';
  const rows = (await scopedStockRows(req)).filter((row) => productKeyOf(row) === key);
  rows.sort((a, b) => {
    const [x, y] = [numberOf(a.sellPaise) ?? Infinity, numberOf(b.sellPaise) ?? Infinity];
    if (x !== y) return x < y ? -1 : 1;
    return compareText(a.size, b.size) || compareText(a.color, b.color) || compareText(a.id, b.id);
  });
  return rows.map((row) => {
    const product = productOf(row);
    return {
      id: idOf(row.id),
      name: textOf(row.name),
      size: textOf(row.size),
      color: textOf(row.color),
      variantLabel: textOf(row.variantLabel),
      sku: textOf(row.sku),
      barcode: textOf(row.barcode),
      unit: textOf(row.unit),
      quantity: numberOf(row.quantity),
      reorderLevel: numberOf(row.reorderLevel),
      sellPaise: paiseText(row.sellPaise),
      costPaise: paiseText(row.costPaise),
      description: textOf(row.description),
      product: product ? { id: idOf(product.id), name: textOf(product.name), brand: textOf(product.brand) } : { id: key, name: textOf(row.name), brand: null },
    };
  });
}

/** The shop's own categories as last pulled (listed even while no item uses them), then those of the stock in scope. */
export async function categories(req: LocalRequest): Promise<unknown> {
  const found = new Map<string, { key: string; label: string; subcategories: { key: string; label: string }[]; isCustom?: boolean }>();
  for (const { key, label } of (await req.db.getMeta(req.orgId))?.shopCategories ?? []) {
    if (!found.has(key)) found.set(key, { key, label, subcategories: [], isCustom: true });
  }
  for (const row of await scopedStockRows(req)) {
    const category = textOf(row.category) ?? textOf(row.categoryKey);
    if (!category) continue;
    let entry = found.get(category);
    if (!entry) {
      entry = { key: category, label: category, subcategories: [] };
      found.set(category, entry);
    }
    const sub = textOf(row.subCategory) ?? textOf(row.subCategoryKey);
    if (sub && !entry.subcategories.some((known) => known.key === sub)) entry.subcategories.push({ key: sub, label: sub });
  }
  return { categories: [...found.values()] };
}

/** Stock of this much or more is not counted (services, made-to-order items). */
const UNLIMITED_STOCK = 9999;
export const NO_PERMISSION = 'You do not have permission to do this';

/** Who may read the catalogue: the back office, or staff allowed to bill, keep stock or look at it. */
function mayViewStock(): boolean {
  const { role, linkedStaffAccess: access } = useAuthStore.getState();
  return hasPermission(role, 'shop.sales') || access.canBill === true || access.canManageInventory === true || access.canViewInventoryReadOnly === true;
}

function variantDisplayName(row: LocalRecord): string {
  const parts = [textOf(row.variantLabel) ?? textOf(row.size), textOf(row.color)].filter((part): part is string => part !== null);
  return parts.reduce((name, part, i) => `${name}${i === 0 ? ' - ' : ' / '}${part}`, textOf(row.name) ?? '');
}

function variantOf(row: LocalRecord): LocalRecord {
  const quantity = numberOf(row.quantity) ?? 0;
  const unlimited = quantity >= UNLIMITED_STOCK;
  return {
    ...row,
    sellPaise: paiseText(row.sellPaise),
    costPaise: paiseText(row.costPaise),
    isUnlimited: unlimited,
    isLowStock: isLowStockLevel(quantity, numberOf(row.reorderLevel)),
    displayName: typeof row.displayName === 'string' ? row.displayName : variantDisplayName(row),
  };
}

/** A row's copy of its product, completed from the row where the copy is silent. */
function productBase(row: LocalRecord, id: string): LocalRecord {
  const copy = productOf(row) ?? {};
  const base: LocalRecord = { ...copy, id };
  for (const field of ['name', 'itemKind', 'categoryKey', 'subCategoryKey', 'unit'] as const) {
    if (textOf(copy[field]) === null) base[field] = row[field];
  }
  return base;
}

/** A product's variants: cheapest first (no price last), then by size, then by id. */
function variantOrder(a: LocalRecord, b: LocalRecord): number {
  const [x, y] = [numberOf(a.sellPaise) ?? Infinity, numberOf(b.sellPaise) ?? Infinity];
  if (x !== y) return x < y ? -1 : 1;
  return compareText(a.size, b.size) || compareText(a.id, b.id);
}

/**
 * The catalogue's products as the cloud lists them, from the stock rows that came down: each
 * row's copy of its product, with what the copy leaves out (the sub-category, the unit) taken
 * from the row. A row without a product is a product of its own, as imported.
 */
export async function shopProducts(req: LocalRequest): Promise<unknown> {
  if (!mayViewStock()) throw new Error(NO_PERMISSION);
  const groups = new Map<string, { legacy: boolean; base: LocalRecord; rows: LocalRecord[] }>();
  for (const row of await scopedStockRows(req)) {
    const id = textOf(row.productId) ?? textOf(productOf(row)?.id);
    const key = id ?? `legacy:${idOf(row.id)}`;
    const group = groups.get(key);
    if (group) group.rows.push(row);
    else groups.set(key, { legacy: id === null, base: id === null ? row : productBase(row, id), rows: [row] });
  }
  const products = [...groups].map(([key, { legacy, base, rows }]) => {
    rows.sort(variantOrder);
    const counted = rows.filter((row) => (numberOf(row.quantity) ?? 0) < UNLIMITED_STOCK);
    const variants = rows.map(variantOf);
    const own = (value: unknown) => (legacy ? null : value);
    return {
      key,
      id: legacy ? null : key,
      name: textOf(base.name) ?? '',
      brand: textOf(base.brand),
      description: textOf(base.description),
      itemKind: textOf(base.itemKind) ?? 'PRODUCT',
      categoryKey: textOf(base.categoryKey),
      subCategoryKey: textOf(base.subCategoryKey),
      supplierName: textOf(base.supplierName),
      unit: textOf(base.unit) ?? 'pcs',
      hasVariants: typeof base.hasVariants === 'boolean' && !legacy ? base.hasVariants : variants.length > 1,
      variantAxis: textOf(base.variantAxis),
      discountKind: own(textOf(base.discountKind)),
      discountValue: own(numberOf(base.discountValue)),
      gstRatePercent: own(numberOf(base.gstRatePercent)),
      defaultSellPaise: own(paiseText(base.defaultSellPaise)),
      defaultCostPaise: own(paiseText(base.defaultCostPaise)),
      isLegacy: legacy,
      createdAt: textOf(base.createdAt) ?? '',
      totalQuantity: counted.reduce((sum, row) => sum + Math.round(numberOf(row.quantity) ?? 0), 0),
      lowStockCount: variants.filter((variant) => variant.isLowStock === true).length,
      variants,
    };
  });
  return products.sort((a, b) => compareText(a.name, b.name) || compareText(a.key, b.key));
}
