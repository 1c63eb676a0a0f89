import { normalizeShopBarcodeInput } from '../barcodes/shopBarcode';
import { readCatalogNumber } from '../pricing/readNumber';
import { cartonCodeFromPartAndPack, normalizePartNumberInput, partNumberForVariant } from './partNumbers';
import { newRowId } from './productForm';

export const WHOLESALE_CATALOG_TEXTS = {
  title: 'Add to wholesale catalog',
  description:
    'Like a price list: product name, then each colour / variant with part no., box packing, and MRP per piece. Stock is optional — leave off for catalog-only.',
  trackStock: 'Track opening stock',
  trackStockHint: 'Off = catalog only (0 stock). Turn on to enter pcs on hand per variant.',
  noRows: 'Add at least one colour / variant row with part no. and MRP',
  noPart: 'Each variant needs a part number (suffix or full code in the Part no. column)',
  saveFailed: 'Could not save to catalog',
} as const;

/** The box size of a row that names none, and of a catalogue with no default. */
const DEFAULT_BOX = 10;
const SUFFIX_MAX = 24;

export interface WholesaleRow {
  rowId: string;
  name: string;
  /** A suffix to the base part, or the full part when there is no base. */
  suffix: string;
  /** Pieces per box; blank takes the default. */
  box: string;
  mrpRupees: string;
  stock: string;
}

export interface WholesaleCatalogState {
  name: string;
  categoryKey: string;
  subCategoryKey: string;
  brand: string;
  hsn: string;
  base: string;
  defaultBox: string;
  trackStock: boolean;
  rows: WholesaleRow[];
}

export function blankWholesaleRow(): WholesaleRow {
  return { rowId: newRowId(), name: '', suffix: '', box: '', mrpRupees: '', stock: '' };
}

export function initialWholesaleCatalog(firstCategory: string | null): WholesaleCatalogState {
  return {
    name: '',
    categoryKey: firstCategory ?? '',
    subCategoryKey: '',
    brand: '',
    hsn: '',
    base: '',
    defaultBox: String(DEFAULT_BOX),
    trackStock: false,
    rows: [blankWholesaleRow(), blankWholesaleRow()],
  };
}

/** The "Part no." column keeps capitals, digits and hyphens, at most 24. */
export function wholesaleSuffixInput(text: string): string {
  return text.toUpperCase().replace(/[^A-Z0-9-]/g, '').slice(0, SUFFIX_MAX);
}

const blank = (t: string) => t.trim() === '';
const positive = (t: string): number | null => {
  const n = readCatalogNumber(t.trim());
  return n !== null && n > 0 ? n : null;
};

/** A row's box size: its own when above 0, else the default, else 10. */
export function rowBoxPcs(row: WholesaleRow, form: WholesaleCatalogState): number {
  return Math.round(positive(row.box) ?? positive(form.defaultBox) ?? DEFAULT_BOX);
}

export function rowPart(row: WholesaleRow, form: WholesaleCatalogState): string {
  return partNumberForVariant(form.base, row.suffix);
}

/** The carton's scan code of a row, or null without a part. */
export function rowCartonCode(row: WholesaleRow, form: WholesaleCatalogState): string | null {
  const code = cartonCodeFromPartAndPack(rowPart(row, form), rowBoxPcs(row, form));
  return code === null ? null : normalizeShopBarcodeInput(code);
}

/** A box preset: the new default, also on every row whose box was blank or the old default. */
export function withDefaultBox(form: WholesaleCatalogState, pcs: number): WholesaleCatalogState {
  const old = form.defaultBox.trim();
  return {
    ...form,
    defaultBox: String(pcs),
    rows: form.rows.map((r) => (blank(r.box) || r.box.trim() === old ? { ...r, box: String(pcs) } : r)),
  };
}

/** Removing a row keeps at least one. */
export function withoutRow(form: WholesaleCatalogState, rowId: string): WholesaleCatalogState {
  if (form.rows.length <= 1) return form;
  return { ...form, rows: form.rows.filter((r) => r.rowId !== rowId) };
}

export function keptWholesaleRows(form: WholesaleCatalogState): WholesaleRow[] {
  return form.rows.filter((r) => !blank(r.name) || !blank(r.suffix) || !blank(r.mrpRupees) || !blank(r.box));
}

/** The first reason the catalogue entry cannot be sent, or null. */
export function validateWholesaleCatalog(form: WholesaleCatalogState, sampleName: string): string | null {
  if (blank(form.name)) return `Product name is required (e.g. ${sampleName})`;
  const rows = keptWholesaleRows(form);
  if (rows.length === 0) return WHOLESALE_CATALOG_TEXTS.noRows;
  if (rows.some((r) => rowPart(r, form) === '')) return WHOLESALE_CATALOG_TEXTS.noPart;
  const unpriced = rows.find((r) => positive(r.mrpRupees) === null);
  if (unpriced) return `MRP per piece is required for "${unpriced.name.trim() || rowPart(unpriced, form) || 'variant'}"`;
  const seen = new Set<string>();
  for (const r of rows) {
    const key = `${rowPart(r, form)}|${rowBoxPcs(r, form)}`;
    if (seen.has(key)) return `Duplicate part + box packing: ${rowPart(r, form)} · ${rowBoxPcs(r, form)} pcs`;
    seen.add(key);
  }
  return null;
}

const wholeStock = (t: string) => {
  const n = readCatalogNumber(t.trim());
  return n !== null && n > 0 ? Math.round(n) : 0;
};

/**
 * The creation request (POST /api/v1/shop/products) of a catalogue entry: every variant is a
 * box of one part, scanned by its carton code, so no barcodes are generated.
 */
export function wholesaleCatalogRequest(form: WholesaleCatalogState): Record<string, unknown> {
  const base = normalizePartNumberInput(form.base);
  const attributes: Record<string, string> = {};
  if (base) {
    attributes.partNumber = base;
    attributes.defaultPackPcs = String(Math.round(positive(form.defaultBox) ?? DEFAULT_BOX));
  }
  const rows = keptWholesaleRows(form);
  return {
    name: form.name.trim(),
    itemKind: 'PRODUCT',
    description: null,
    brand: blank(form.brand) ? null : form.brand.trim(),
    supplierName: null,
    batchNo: null,
    hsnSac: blank(form.hsn) ? null : form.hsn.trim(),
    notes: null,
    categoryKey: blank(form.categoryKey) ? null : form.categoryKey,
    subCategoryKey: blank(form.subCategoryKey) ? null : form.subCategoryKey,
    unit: 'pcs',
    hasVariants: true,
    variantAxis: 'colour',
    attributes,
    defaultSellRupees: null,
    defaultCostRupees: null,
    defaultReorderLevel: 0,
    discountKind: null,
    discountValue: null,
    defaultGstRatePercent: null,
    variants: rows.map((r) => {
      const suffix = normalizePartNumberInput(r.suffix);
      const variantAttributes: Record<string, string> = { packPcs: String(rowBoxPcs(r, form)), partNumber: rowPart(r, form) };
      if (suffix) variantAttributes.partNumberSuffix = suffix;
      return {
        size: null,
        variantLabel: blank(r.name) ? null : r.name.trim(),
        color: null,
        barcode: rowCartonCode(r, form),
        sku: null,
        quantity: form.trackStock ? wholeStock(r.stock) : 0,
        attributes: variantAttributes,
        reorderLevel: 0,
        sellRupees: r.mrpRupees.trim(),
        costRupees: null,
        costCodeLetter: null,
        expiryDate: null,
        discountKind: null,
        discountValue: null,
      };
    }),
    autoBarcode: !rows.some((r) => rowPart(r, form) !== ''),
    autoSku: true,
  };
}

export function wholesaleSavedText(name: string, count: number): string {
  return `Saved "${name}" with ${count} variant(s) to the catalog — ready for manufacturing labels.`;
}
