/** The label document: what one item's sticker says, built once for every output. */
import { DEFAULT_FULL_BARCODE_LABEL_FIELDS, type BarcodeLabelFields } from '@/inventory/labels/labelFieldDefaults';
import { LABEL_STICKER_MM, type LabelEmphasis, type LabelSize } from './labelGeometry';

export type { BarcodeLabelFields };

export interface LabelBranding {
  shopName?: string | null;
  brandName?: string | null;
  logoUrl?: string | null;
}

export interface LabelData {
  name?: string | null;
  barcode?: string | null;
  description?: string | null;
  priceLabel?: string | null;
  mrpLabel?: string | null;
  productSize?: string | null;
  color?: string | null;
  variantLabel?: string | null;
  sku?: string | null;
  unit?: string | null;
  branding?: LabelBranding | null;
  fields?: Partial<BarcodeLabelFields> | null;
}

export interface LabelLine {
  kind: 'text';
  text: string;
  emphasis?: LabelEmphasis;
}

export interface WholesaleBrindlexContent {
  partNumber?: string | null;
  leftLines?: string[] | null;
  companyLine?: string | null;
  mrpMain?: string | null;
  mrpSub?: string | null;
  qtyLine?: string | null;
  packMonthLine?: string | null;
  packByLine?: string | null;
  hsnLine?: string | null;
}

export type WholesaleBrindlexLayout = 'split' | 'strip' | 'qty_barcode_full';
export const WHOLESALE_BRINDLEX_TEMPLATE = 'wholesale_brindlex_split';

export interface LabelDocument {
  size: LabelSize;
  widthMm: number;
  heightMm: number;
  copies: number;
  barcode: string;
  fields: BarcodeLabelFields;
  branding: { shopName: string | null; brandName: string | null; logoUrl: string | null };
  name: string | null;
  description: string | null;
  priceLabel: string | null;
  mrpLabel: string | null;
  productSize: string | null;
  color: string | null;
  variantLabel: string | null;
  sku: string | null;
  unit: string | null;
  lines: LabelLine[];
  template?: typeof WHOLESALE_BRINDLEX_TEMPLATE;
  wholesaleBrindlex?: WholesaleBrindlexContent;
  wholesaleBrindlexLayout?: WholesaleBrindlexLayout;
  wholesaleBrindlexContentWidthMm?: number;
  wholesaleBrindlexContentAlign?: 'left' | 'right';
}

export const LABEL_MAX_COPIES = 500;

/** A whole number of stickers within 1..max; anything unreadable is 1. */
export function clampCopies(value: unknown, max: number): number {
  const n = Math.round(Number(value));
  if (!Number.isFinite(n)) return 1;
  return Math.min(max, Math.max(1, n));
}

function textOrNull(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  return value.trim() === '' ? null : value;
}

export function resolveLabelFields(fields: Partial<BarcodeLabelFields> | null | undefined): BarcodeLabelFields {
  const resolved = { ...DEFAULT_FULL_BARCODE_LABEL_FIELDS };
  if (fields && typeof fields === 'object') {
    for (const key of Object.keys(resolved) as (keyof BarcodeLabelFields)[]) {
      if (typeof fields[key] === 'boolean') resolved[key] = fields[key];
    }
  }
  return resolved;
}

export function buildLabelDocument({ data, size, copies }: { data: LabelData; size: LabelSize; copies?: number }): LabelDocument {
  const fields = resolveLabelFields(data.fields);
  const branding = {
    shopName: textOrNull(data.branding?.shopName),
    brandName: textOrNull(data.branding?.brandName),
    logoUrl: textOrNull(data.branding?.logoUrl),
  };
  const doc = {
    name: textOrNull(data.name),
    description: textOrNull(data.description)?.trim() ?? null,
    priceLabel: textOrNull(data.priceLabel),
    mrpLabel: textOrNull(data.mrpLabel),
    productSize: textOrNull(data.productSize),
    color: textOrNull(data.color),
    variantLabel: textOrNull(data.variantLabel),
    sku: textOrNull(data.sku),
    unit: textOrNull(data.unit),
  };
  const barcode = typeof data.barcode === 'string' ? data.barcode : '';
  const lines: LabelLine[] = [];
  const add = (on: boolean, text: string | null, emphasis?: LabelEmphasis) => {
    if (on && text !== null) lines.push(emphasis ? { kind: 'text', text, emphasis } : { kind: 'text', text });
  };
  // The shop line keeps its place even when the shop has no name yet.
  if (fields.showShopName) lines.push({ kind: 'text', text: branding.shopName ?? '', emphasis: 'normal' });
  add(fields.showProductName, doc.name, 'large');
  add(fields.showDescription, doc.description);
  add(fields.showSize, doc.productSize && `Size: ${doc.productSize}`);
  add(fields.showColor, doc.color && `Color: ${doc.color}`);
  add(fields.showVariant, doc.variantLabel);
  add(fields.showSku, doc.sku && `SKU: ${doc.sku}`);
  add(fields.showUnit, doc.unit && `Unit: ${doc.unit}`);
  add(fields.showPrice, doc.priceLabel, 'price');
  add(fields.showMrp && size === 'full', doc.mrpLabel);
  add(fields.showBarcodeText, barcode.trim() ? `Code: ${barcode}` : null);
  const { widthMm, heightMm } = LABEL_STICKER_MM[size];
  return { size, widthMm, heightMm, copies: clampCopies(copies ?? 1, LABEL_MAX_COPIES), barcode, fields, branding, ...doc, lines };
}
