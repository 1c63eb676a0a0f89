import { multiplyAmount, round2, rupeesToPaise, subtractAmount, toDecimal } from '@/foundation/money';
import { filterCostCodeInput, resolveItemCostCode } from '../barcodes/costCode';
import { normalizeShopBarcodeInput } from '../barcodes/shopBarcode';
import { computeCatalogDiscountRupees, percentDiscountFromMrpAndNet } from '../pricing/catalogDiscountAmount';
import { formatCatalogPercentValue } from '../pricing/catalogFormat';
import { readCatalogNumber } from '../pricing/readNumber';
import { cartonCodeFromPartAndPack, normalizePartNumberInput, partNumberForVariant } from './partNumbers';
import type { CostCodeTiers } from '@/counter/settings';
import type { InventoryItem } from '../records/inventoryItem';
import { isNonStockItemKind, type ItemKind } from '../sectors/itemKinds';
import { variantAxisLabel } from '../sectors/variantAxis';
import type { CatalogPricingValue } from './CatalogPricingFields';

export const PRODUCT_FORM_TEXTS = {
  description: 'One product, one row in your stock list. If it comes in several sizes, each size gets its own barcode and stock count.',
  wholesaleDescription: 'One product name; each variant can have its own part suffix, pack size, stock, and carton scan code.',
  basePartHint: 'Default for all variants. Add a suffix per variant (AW, A…) for a different part / carton code.',
  wholesaleRowsNote:
    'Each row: variant name, part suffix, pack size, stock (pieces or cartons), MRP per piece. Same part + same pack cannot repeat twice.',
  nonStockDescription: 'Bill by service or menu item — stock tracking is optional and unlimited by default.',
  nameRequired: 'Product name is required',
  similarTitle: 'A similar product already exists',
  similarNote: 'You can still add this one — different supplier, batch or cost is a separate product.',
  confirmText: 'Do you want to continue? Duplicate names are fine when the supplier, batch, cost or barcode is different.',
  viewExisting: 'View existing product',
  continueSave: 'Continue and save',
  saveFailed: 'Could not save the product',
  variantsQuestion: 'Does this product have multiple variants?',
  variantsHint: 'One product, one row in the list — each variant gets its own barcode and stock.',
  extraDetails: 'Extra details',
  recipeTitle: 'Recipe (per serve)',
  recipeHint: 'Raw ingredients deducted from stock when this menu item is sold.',
  expiryDate: 'Expiry date',
  codePlaceholder: 'auto',
  gen: 'Gen',
  pricingNote:
    'Product discount and GST apply to every size that leaves Disc % empty. Fill Disc % or Net ₹ on a size only when that size is different. MRP is never copied between sizes.',
} as const;

/** The pause after the last keystroke of the name before the similar-name check. */
export const SIMILAR_CHECK_DELAY_MS = 400;
export const SIMILAR_STALE_MS = 30_000;

export interface VariantRow {
  rowId: string;
  size: string;
  color: string;
  barcode: string;
  quantity: string;
  sellRupees: string;
  costRupees: string;
  /** Manual cost code; blank lets the label work it out. */
  costCodeLetter: string;
  discountValue: string;
  /** "Net ₹" as typed instead of a percentage; blank shows the net the percentage gives. */
  netRupees: string;
  /** Wholesale: pieces per carton of this pack. */
  packPcs: string;
  /** Wholesale: the stock typed as pieces or as cartons of the pack. */
  stockReceiveMode: StockReceiveMode;
  cartonCount: string;
  partNumberSuffix: string;
}

export type StockReceiveMode = 'pieces' | 'cartons';

export function newRowId(now = Date.now()): string {
  return `${now}-${Math.random().toString(36).slice(2, 8).padEnd(6, '0')}`;
}

export function blankRow(size = ''): VariantRow {
  return {
    rowId: newRowId(),
    size,
    color: '',
    barcode: '',
    quantity: '0',
    sellRupees: '',
    costRupees: '',
    costCodeLetter: '',
    discountValue: '',
    netRupees: '',
    packPcs: '10',
    stockReceiveMode: 'pieces',
    cartonCount: '',
    partNumberSuffix: '',
  };
}

/** A pack's MRP in paise: the MRP per piece times the pack, rounded; null without an MRP. */
export function packMrpPaise(mrpText: string, pack: number): bigint | null {
  const mrp = positive(mrpText);
  return mrp === null || pack < 1 ? null : rupeesToPaise(multiplyAmount(mrp, pack).toString());
}

/** The part suffix input: capitals, digits and hyphens, at most 24. */
export function partSuffixInput(text: string): string {
  return text.toUpperCase().replace(/[^A-Z0-9-]/g, '').slice(0, 24);
}

/** A price for an input: at most two decimals, none when whole ("225", "224.5"). */
function rupeesText(rupees: number): string {
  const r = round2(rupees);
  return Number.isInteger(r) ? String(r) : toDecimal(r).toFixed(2).replace(/0+$/, '');
}

const positive = (text: string): number | null => {
  const n = readCatalogNumber(text.trim());
  return n !== null && n > 0 ? n : null;
};

/** The row's MRP, else the product's "Sell price ₹"; null when neither is above 0. */
function rowMrp(row: VariantRow, productSellRupees: string): number | null {
  return positive(row.sellRupees) ?? positive(productSellRupees);
}

/** MRP typed: with a net already typed the percentage follows the two, else the net is dropped. */
export function withRowMrp(row: VariantRow, sellRupees: string): VariantRow {
  const mrp = positive(sellRupees);
  if (row.netRupees.trim() !== '' && mrp !== null) {
    return { ...row, sellRupees, discountValue: formatCatalogPercentValue(percentDiscountFromMrpAndNet(mrp, row.netRupees)) };
  }
  return { ...row, sellRupees, netRupees: '' };
}

/** "Disc %" typed: the percentage rules and a typed net goes. */
export function withRowDiscount(row: VariantRow, discountValue: string): VariantRow {
  return { ...row, discountValue, netRupees: '' };
}

/**
 * "Net ₹" typed: with a known MRP the percentage becomes what takes the MRP down to it; without
 * one the net is kept as typed and the percentage stays; clearing the net keeps the percentage.
 */
export function withRowNet(row: VariantRow, netRupees: string, productSellRupees: string): VariantRow {
  const mrp = rowMrp(row, productSellRupees);
  if (netRupees.trim() === '' || mrp === null) return { ...row, netRupees };
  return { ...row, netRupees, discountValue: formatCatalogPercentValue(percentDiscountFromMrpAndNet(mrp, netRupees)) };
}

/**
 * What "Net ₹" shows: the typed net, else one unit at the MRP less the row's percentage (the
 * product's discount where the row leaves it empty), never below 0; blank without an MRP.
 */
export function shownRowNet(row: VariantRow, productSellRupees: string, product: CatalogPricingValue): string {
  if (row.netRupees.trim() !== '') return row.netRupees;
  const mrp = rowMrp(row, productSellRupees);
  if (mrp === null) return '';
  const own = row.discountValue.trim() !== '';
  const off = own
    ? computeCatalogDiscountRupees(1, mrp, 'PERCENT', row.discountValue)
    : computeCatalogDiscountRupees(1, mrp, product.discountKind, product.discountValue);
  return rupeesText(Math.max(0, subtractAmount(mrp, off).toNumber()));
}

/** "Gen": the code the row's cost (else the product's) reads as on the shop's chart, else the automatic one. */
export function generatedRowCostCode(row: VariantRow, productCostRupees: string, tiers: CostCodeTiers | null | undefined): string {
  const cost = row.costRupees.trim() !== '' ? row.costRupees : productCostRupees;
  return resolveItemCostCode({ manualCode: null, costRupees: cost.trim(), tiers: tiers ?? null });
}

/** A cost-code input keeps capitals and digits, at most four. */
export const costCodeInput = filterCostCodeInput;

export interface ProductFormState {
  name: string;
  brand: string;
  itemKind: ItemKind;
  categoryKey: string;
  subCategoryKey: string;
  description: string;
  hasVariants: boolean;
  variantAxis: string;
  rows: VariantRow[];
  stockQuantity: string;
  barcode: string;
  sellRupees: string;
  costRupees: string;
  reorderLevel: string;
  unit: string;
  pricing: CatalogPricingValue;
  supplierName: string;
  batchNo: string;
  manufacturingDate: string;
  hsnSac: string;
  /** The sectors' extra fields under "Extra details", by attribute key. */
  extra: Record<string, string>;
  /** "Expiry date" (YYYY-MM-DD), sent on every variant. */
  expiryDate: string;
  /** Wholesale mode: part numbers, packs, cartons and carton codes. */
  wholesale: boolean;
  /** The base part number, normalised as typed. */
  basePart: string;
  /** Pieces per carton: the default pack. */
  packPcs: string;
  /** Without variants: "Total pieces" typed as pieces or as cartons. */
  totalMode: StockReceiveMode;
  /** A menu item's ingredients, each with its quantity per serve. */
  recipe: RecipeRow[];
}

export interface RecipeRow {
  rowId: string;
  inventoryItemId: string | null;
  name: string | null;
  /** "Qty / serve", 1 to start with. */
  qtyPerServe: string;
}

export function blankRecipeRow(): RecipeRow {
  return { rowId: newRowId(), inventoryItemId: null, name: null, qtyPerServe: '1' };
}

/** What a recipe may use: stocked goods and anything kept under "raw". */
export function recipeIngredientOptions(items: readonly InventoryItem[]): InventoryItem[] {
  return items.filter((i) => i.product?.itemKind === 'PRODUCT' || i.product?.categoryKey === 'raw' || i.sectorMeta?.category === 'raw');
}

/** The "recipeJson" text of the rows that name an item and a quantity above 0; null when none does. */
export function recipeJsonOf(rows: readonly RecipeRow[]): string | null {
  const kept = rows.flatMap((r) => {
    const qty = readCatalogNumber(r.qtyPerServe.trim());
    if (!r.inventoryItemId || qty === null || qty <= 0) return [];
    return [{ inventoryItemId: r.inventoryItemId, qtyPerServe: qty, ...(r.name ? { name: r.name } : {}) }];
  });
  return kept.length > 0 ? JSON.stringify(kept) : null;
}

/** The extra fields that get their own input under "Extra details"; the others have a place of their own. */
const OWN_PLACE = new Set(['expiryDate', 'size', 'color', 'brand', 'partNumber']);

export function extraDetailFields(attributeFields: readonly string[]): string[] {
  return attributeFields.filter((key) => !OWN_PLACE.has(key));
}

export function initialProductForm(start: {
  hasVariants: boolean;
  axis: string;
  unit: string;
  itemKind: ItemKind;
  wholesale?: boolean;
}): ProductFormState {
  const wholesale = start.wholesale === true;
  return {
    name: '',
    brand: '',
    itemKind: start.itemKind,
    categoryKey: '',
    subCategoryKey: '',
    description: '',
    // A wholesale product always comes in packs: the switch on, the rows named as variants.
    hasVariants: wholesale || start.hasVariants,
    variantAxis: wholesale ? 'Variant' : start.axis,
    rows: [blankRow()],
    stockQuantity: '0',
    barcode: '',
    sellRupees: '',
    costRupees: '',
    reorderLevel: '5',
    unit: start.unit,
    pricing: { discountKind: null, discountValue: '', gstRatePercent: null },
    supplierName: '',
    batchNo: '',
    manufacturingDate: '',
    hsnSac: '',
    extra: {},
    expiryDate: '',
    wholesale,
    basePart: '',
    packPcs: '10',
    totalMode: 'pieces',
    recipe: [],
  };
}

const packOf = (t: string): number | null => {
  const n = readCatalogNumber(t.trim());
  return n !== null && n >= 1 ? Math.round(n) : null;
};

/** A row's pack: its own, else the pieces per carton, else 10. */
export function rowPackPcs(row: VariantRow, form: ProductFormState): number {
  return packOf(row.packPcs) ?? packOf(form.packPcs) ?? 10;
}

export function rowEffectivePart(row: VariantRow, form: ProductFormState): string {
  return partNumberForVariant(form.basePart, row.partNumberSuffix);
}

/** Pieces of a row: cartons of its pack, or the quantity as typed. */
export function rowPieces(row: VariantRow, form: ProductFormState): number {
  const whole = (t: string) => Math.max(0, Math.round(Number(t.trim()) || 0));
  return form.wholesale && row.stockReceiveMode === 'cartons' ? whole(row.cartonCount) * rowPackPcs(row, form) : whole(row.quantity);
}

/** While a base part is set, every row's barcode is its carton code; null when none can be made. */
export function rowCartonCode(row: VariantRow, form: ProductFormState): string | null {
  if (!form.wholesale || normalizePartNumberInput(form.basePart) === '') return null;
  const code = cartonCodeFromPartAndPack(rowEffectivePart(row, form), rowPackPcs(row, form));
  return code === null ? null : normalizeShopBarcodeInput(code);
}

/** Without variants: the carton code of the base part and the pieces per carton. */
export function singleCartonCode(form: ProductFormState): string | null {
  if (!form.wholesale || normalizePartNumberInput(form.basePart) === '') return null;
  const code = cartonCodeFromPartAndPack(form.basePart, packOf(form.packPcs) ?? 10);
  return code === null ? null : normalizeShopBarcodeInput(code);
}

/** The barcode a row goes out with: its carton code while a base part is set, else as typed. */
function rowBarcode(row: VariantRow, form: ProductFormState): string {
  return rowCartonCode(row, form) ?? normalizeShopBarcodeInput(row.barcode);
}

/** A wholesale row's name: as typed, else "<pack> pcs pack". */
export function wholesaleRowLabel(row: VariantRow, form: ProductFormState): string {
  return row.size.trim() || `${rowPackPcs(row, form)} pcs pack`;
}

/** Without variants: the stock in pieces ("Total pieces" in wholesale, as cartons or pieces). */
export function singlePieces(form: ProductFormState): number {
  const whole = Math.max(0, Math.round(Number(form.stockQuantity.trim()) || 0));
  return form.wholesale && form.totalMode === 'cartons' ? whole * (packOf(form.packPcs) ?? 10) : whole;
}

const blank = (t: string) => t.trim() === '';
const orNull = (t: string) => (blank(t) ? null : t.trim());
const wholeOr = (t: string, fallback: number) => {
  const n = Number(t.trim());
  return !blank(t) && Number.isFinite(n) ? Math.max(0, Math.round(n)) : fallback;
};

export function keptRows(form: ProductFormState): VariantRow[] {
  return form.rows.filter(
    (r) => !blank(r.size) || !blank(r.color) || (form.wholesale && !blank(r.packPcs)) || !blank(r.sellRupees) || !blank(r.costRupees),
  );
}

/** The first reason the form cannot be sent, or null. */
export function validateProductForm(form: ProductFormState, sizeColour: boolean): string | null {
  if (blank(form.name)) return PRODUCT_FORM_TEXTS.nameRequired;
  if (!form.hasVariants) return null;
  const rows = keptRows(form);
  if (rows.length === 0) {
    const axis = (form.wholesale ? 'Variant' : variantAxisLabel(form.variantAxis)).toLowerCase();
    return `Add at least one ${axis}${sizeColour ? ', colour' : ''}, sell price, or purchase cost — or turn off multiple variants`;
  }
  const seen = new Map<string, VariantRow>();
  for (const r of rows) {
    // Two packs of different parts are two products of the catalogue, whatever their names.
    const pack = form.wholesale ? `${rowEffectivePart(r, form)}|${rowPackPcs(r, form)}` : '';
    const key = [r.size.trim().toLowerCase(), r.color.trim().toLowerCase(), pack, r.sellRupees.trim(), r.costRupees.trim()].join('|');
    const first = seen.get(key);
    if (first) {
      const label = [first.color.trim(), first.size.trim()].filter(Boolean).join(' ') || 'variant';
      return `"${label}" is listed twice at the same price`;
    }
    seen.set(key, r);
  }
  const codes = new Set<string>();
  for (const r of rows) {
    const code = rowBarcode(r, form);
    if (code === '') continue;
    if (codes.has(code)) return `Carton code ${code} is used more than once — each pack size needs a unique part number or a different pcs per carton`;
    codes.add(code);
  }
  if (form.wholesale) {
    const parts = new Set<string>();
    for (const r of rows) {
      const part = rowEffectivePart(r, form);
      if (part === '') continue;
      const key = `${part}|${rowPackPcs(r, form)}`;
      if (parts.has(key)) return `Part ${part} with ${rowPackPcs(r, form)} pcs pack is listed twice — change the suffix or pack size.`;
      parts.add(key);
    }
  }
  return null;
}

/** The creation request (POST /api/v1/shop/products), amounts in rupees as typed. */
export function productCreationRequest(
  form: ProductFormState,
  fallbackCategory: string | null,
  attributeFields: readonly string[] = [],
): Record<string, unknown> {
  const expiryDate = attributeFields.includes('expiryDate') && !blank(form.expiryDate) ? form.expiryDate.trim() : null;
  const withExpiry = <T extends object>(v: T) => (expiryDate ? { ...v, expiryDate } : v);
  const nonStock = isNonStockItemKind(form.itemKind);
  const reorder = nonStock ? 0 : wholeOr(form.reorderLevel, 0);
  const sizeAxis = !form.wholesale && form.variantAxis.trim().toLowerCase() === 'size';
  const base = form.wholesale ? normalizePartNumberInput(form.basePart) : '';
  const wholesaleAttributes = (r: VariantRow) => {
    const suffix = normalizePartNumberInput(r.partNumberSuffix);
    const out: Record<string, string> = { packPcs: String(rowPackPcs(r, form)), partNumber: rowEffectivePart(r, form) };
    if (suffix) out.partNumberSuffix = suffix;
    return out;
  };
  const discountValue = form.pricing.discountKind && !blank(form.pricing.discountValue) ? Math.max(0, Number(form.pricing.discountValue) || 0) : null;
  const variants = form.hasVariants
    ? keptRows(form).map((r) => ({
        size: sizeAxis ? orNull(r.size) : null,
        variantLabel: form.wholesale ? wholesaleRowLabel(r, form) : sizeAxis ? null : orNull(r.size),
        color: form.wholesale ? null : orNull(r.color),
        barcode: orNull(rowBarcode(r, form)),
        sku: null,
        quantity: nonStock ? 9999 : form.wholesale ? rowPieces(r, form) : wholeOr(r.quantity, 0),
        ...(form.wholesale ? { attributes: wholesaleAttributes(r) } : {}),
        reorderLevel: reorder,
        sellRupees: orNull(r.sellRupees) ?? orNull(form.sellRupees),
        costRupees: orNull(r.costRupees) ?? orNull(form.costRupees),
        costCodeLetter: orNull(filterCostCodeInput(r.costCodeLetter)),
        discountKind: blank(r.discountValue) ? null : 'PERCENT',
        discountValue: blank(r.discountValue) ? null : Number(r.discountValue) || 0,
      })).map(withExpiry)
    : [
        withExpiry({
          barcode: orNull(singleCartonCode(form) ?? normalizeShopBarcodeInput(form.barcode)),
          quantity: nonStock ? 9999 : form.wholesale ? singlePieces(form) : wholeOr(form.stockQuantity, 0),
          reorderLevel: reorder,
          sellRupees: orNull(form.sellRupees),
          costRupees: orNull(form.costRupees),
        }),
      ];
  const attributes: Record<string, string> = {};
  for (const key of extraDetailFields(attributeFields)) {
    const value = form.extra[key]?.trim();
    if (value) attributes[key] = value;
  }
  if (!blank(form.manufacturingDate)) attributes.manufacturingDate = form.manufacturingDate.trim();
  const recipe = form.itemKind === 'MENU_ITEM' ? recipeJsonOf(form.recipe) : null;
  if (recipe) attributes.recipeJson = recipe;
  if (base) {
    attributes.partNumber = base;
    attributes.defaultPackPcs = blank(form.packPcs) ? '10' : form.packPcs.trim();
    const total = form.hasVariants ? keptRows(form).reduce((n, r) => n + rowPieces(r, form), 0) : singlePieces(form);
    if (total > 0) attributes.totalPieces = String(total);
  }
  return {
    name: form.name.trim(),
    itemKind: form.itemKind,
    description: orNull(form.description),
    brand: orNull(form.brand),
    supplierName: orNull(form.supplierName),
    batchNo: orNull(form.batchNo),
    hsnSac: orNull(form.hsnSac),
    notes: null,
    categoryKey: orNull(form.categoryKey) ?? fallbackCategory,
    subCategoryKey: orNull(form.subCategoryKey),
    unit: orNull(form.unit) ?? 'pcs',
    hasVariants: form.hasVariants,
    variantAxis: form.hasVariants ? form.variantAxis.trim() || null : null,
    attributes,
    defaultSellRupees: orNull(form.sellRupees),
    defaultCostRupees: orNull(form.costRupees),
    defaultReorderLevel: wholeOr(form.reorderLevel, 0),
    discountKind: form.pricing.discountKind,
    discountValue: form.pricing.discountKind ? discountValue : null,
    defaultGstRatePercent: form.pricing.gstRatePercent,
    variants,
    // The carton codes are the barcodes of a wholesale product with a base part.
    autoBarcode: !base,
    autoSku: true,
  };
}

export function saveButtonText(form: ProductFormState, pending: boolean): string {
  if (pending) return 'Saving…';
  const n = keptRows(form).length;
  return form.hasVariants && n > 0 ? `Save product with ${n} variant(s)` : 'Save product';
}

export function productSavedText(name: string, count: number): string {
  return `Saved "${name}" with ${count} ${count === 1 ? 'variant' : 'variants'} — barcodes are ready to print.`;
}

export function viewExistingText(name: string): string {
  return `Search the stock list for "${name}" to review it.`;
}

export interface SimilarProduct {
  productId: string;
  name: string;
  supplierName: string | null;
  variantCount: number;
  totalQuantity: number;
  sellPaise: string | null;
  createdAt: string | null;
  variantSummary: string[];
}

export function readSimilarProducts(value: unknown): SimilarProduct[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((raw: Record<string, unknown>) =>
    typeof raw?.productId === 'string'
      ? [
          {
            productId: raw.productId,
            name: typeof raw.name === 'string' ? raw.name : '',
            supplierName: typeof raw.supplierName === 'string' ? raw.supplierName : null,
            variantCount: Number(raw.variantCount) || 0,
            totalQuantity: Number(raw.totalQuantity) || 0,
            sellPaise: typeof raw.sellPaise === 'string' ? raw.sellPaise : null,
            createdAt: typeof raw.createdAt === 'string' ? raw.createdAt : null,
            variantSummary: Array.isArray(raw.variantSummary) ? raw.variantSummary.filter((s): s is string => typeof s === 'string') : [],
          },
        ]
      : [],
  );
}

/** "<name> (<supplier>) — <n> variant(s)" of the first two matches, joined with " · ". */
export function similarSummary(matches: readonly SimilarProduct[]): string {
  return matches
    .slice(0, 2)
    .map((m) => `${m.name}${m.supplierName ? ` (${m.supplierName})` : ''} — ${m.variantCount} variant(s)`)
    .join(' · ');
}
