/** What a price label says: the chosen fields per size, the price line and the printed barcode. */
import { formatINR } from '@/foundation/format';
import { toWholePaise } from '@/foundation/money';
import { findShopSettingsBlock, isCostCodeOnLabelEnabled, resolveProductPriceLabelMode, type ShopLabelBranding } from '@/counter/settings';
import { resolveLabelBarcode } from '../barcodes/labelBarcode';
import {
  DEFAULT_FULL_BARCODE_LABEL_FIELDS,
  DEFAULT_SMALL_BARCODE_LABEL_FIELDS,
  type BarcodeLabelFields,
  type BarcodeLabelSize,
} from './labelFieldDefaults';

export { DEFAULT_FULL_BARCODE_LABEL_FIELDS, DEFAULT_SMALL_BARCODE_LABEL_FIELDS, type BarcodeLabelFields, type BarcodeLabelSize };

export type BarcodeLabelFieldKey = keyof BarcodeLabelFields;

export interface BarcodeLabelFieldOption {
  key: BarcodeLabelFieldKey;
  label: string;
}

const OPTION_TEXT: Readonly<Record<BarcodeLabelFieldKey, string>> = {
  showLogo: 'Shop logo',
  showShopName: 'Shop name',
  showProductName: 'Product name',
  showDescription: 'Description',
  showSize: 'Size',
  showColor: 'Color',
  showVariant: 'Variant',
  showSku: 'SKU',
  showPrice: 'Price',
  showMrp: 'MRP',
  showBarcodeText: 'Barcode number',
  showUnit: 'Unit',
};

const options = (keys: readonly BarcodeLabelFieldKey[]): readonly BarcodeLabelFieldOption[] =>
  Object.freeze(keys.map((key) => ({ key, label: OPTION_TEXT[key] })));

export const SMALL_BARCODE_LABEL_FIELD_OPTIONS = options([
  'showShopName', 'showProductName', 'showSize', 'showColor', 'showVariant', 'showSku', 'showPrice', 'showBarcodeText', 'showUnit',
]);
export const FULL_BARCODE_LABEL_FIELD_OPTIONS = options([
  'showLogo', 'showShopName', 'showProductName', 'showDescription', 'showSize', 'showColor', 'showVariant', 'showSku', 'showPrice',
  'showMrp', 'showBarcodeText', 'showUnit',
]);

export function barcodeLabelFieldOptions(size: BarcodeLabelSize): readonly BarcodeLabelFieldOption[] {
  return size === 'full' ? FULL_BARCODE_LABEL_FIELD_OPTIONS : SMALL_BARCODE_LABEL_FIELD_OPTIONS;
}

export interface BarcodeLabelSettings {
  small?: Partial<BarcodeLabelFields>;
  full?: Partial<BarcodeLabelFields>;
}

export const BARCODE_LABEL_SETTINGS_STORAGE_KEY = 'tessaron:shop-barcode-label-settings';
export const LABEL_COPIES_MAX = 500;

/** A whole number of copies within 1..500; anything not a finite number is 1. */
export function clampLabelCopies(value: unknown): number {
  const n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
  if (!Number.isFinite(n)) return 1;
  return Math.min(LABEL_COPIES_MAX, Math.max(1, Math.round(n)));
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function booleansOf(value: Record<string, unknown>): Partial<BarcodeLabelFields> {
  const out: Partial<BarcodeLabelFields> = {};
  for (const key of Object.keys(OPTION_TEXT) as BarcodeLabelFieldKey[]) {
    const v = value[key];
    if (typeof v === 'boolean') out[key] = v;
  }
  return out;
}

/**
 * Stored label settings; the shop's `fullHeaderMode` picks logo or name for the hang tag's
 * header. A stored header choice counts on its own, even with no field switches saved.
 */
export function parseShopBarcodeLabelSettings(value: unknown): BarcodeLabelSettings | undefined {
  if (!isPlainObject(value)) return undefined;
  const small = isPlainObject(value.small) ? booleansOf(value.small) : undefined;
  let full = isPlainObject(value.full) ? booleansOf(value.full) : undefined;
  const mode = value.fullHeaderMode;
  if (mode === 'logo') full = { ...full, showLogo: true, showShopName: false };
  else if (mode === 'name') full = { ...full, showLogo: false, showShopName: true };
  if (small === undefined && full === undefined) return undefined;
  const out: BarcodeLabelSettings = {};
  if (small) out.small = small;
  if (full) out.full = full;
  return out;
}

export function resolveBarcodeLabelFields(size: BarcodeLabelSize, settings?: BarcodeLabelSettings | null): BarcodeLabelFields {
  const defaults = size === 'full' ? DEFAULT_FULL_BARCODE_LABEL_FIELDS : DEFAULT_SMALL_BARCODE_LABEL_FIELDS;
  const own = settings?.[size];
  return { ...defaults, ...(isPlainObject(own) ? booleansOf(own) : {}) };
}

export interface CompleteBarcodeLabelSettings {
  small: BarcodeLabelFields;
  full: BarcodeLabelFields;
}

function complete(settings?: BarcodeLabelSettings | null): CompleteBarcodeLabelSettings {
  return { small: resolveBarcodeLabelFields('small', settings), full: resolveBarcodeLabelFields('full', settings) };
}

/** The device's own settings when readable, else the shop's, else the defaults. */
export function readDeviceBarcodeLabelSettings(): BarcodeLabelSettings | undefined {
  try {
    const raw = globalThis.localStorage?.getItem(BARCODE_LABEL_SETTINGS_STORAGE_KEY);
    if (!raw) return undefined;
    return parseShopBarcodeLabelSettings(JSON.parse(raw));
  } catch {
    return undefined;
  }
}

export function readShopBarcodeLabelSettings(orgSettings: unknown): BarcodeLabelSettings | undefined {
  return parseShopBarcodeLabelSettings(findShopSettingsBlock(orgSettings)?.barcodeLabel);
}

export function resolveEffectiveBarcodeLabelSettings(orgSettings: unknown): CompleteBarcodeLabelSettings {
  return complete(readDeviceBarcodeLabelSettings() ?? readShopBarcodeLabelSettings(orgSettings));
}

export function persistBarcodeLabelSettings(settings: BarcodeLabelSettings): void {
  try {
    globalThis.localStorage?.setItem(BARCODE_LABEL_SETTINGS_STORAGE_KEY, JSON.stringify({ small: settings.small ?? {}, full: settings.full ?? {} }));
  } catch {
    // A full or blocked store keeps the choice for this dialog only.
  }
}

const GROUPED = new Intl.NumberFormat('en-IN', { maximumFractionDigits: 0 });

/** "Rate Rs.1,250/-" for whole rupees, "Rate Rs.1250.50/-" otherwise; null without a price above 0. */
export function labelPriceText(sellPaise: unknown, word: 'Rate' | 'MRP'): string | null {
  if (sellPaise === null || sellPaise === undefined || sellPaise === '') return null;
  const paise = toWholePaise(typeof sellPaise === 'string' ? sellPaise.replace(/,/g, '') : (sellPaise as bigint | number));
  if (paise <= 0n) return null;
  if (paise % 100n === 0n) return `${word} Rs.${GROUPED.format(paise / 100n)}/-`;
  return `${word} Rs.${paise / 100n}.${(paise % 100n).toString().padStart(2, '0')}/-`;
}

export interface BarcodeLabelItem {
  name: string;
  barcode: string | null;
  description?: string | null;
  size?: string | null;
  color?: string | null;
  variantLabel?: string | null;
  sku?: string | null;
  unit?: string | null;
  sellPaise?: bigint | number | string | null;
  costPaise?: bigint | number | string | null;
  costCodeLetter?: string | null;
}

export interface BarcodeLabelData {
  name: string;
  barcode: string;
  description: string | null;
  priceLabel: string | null;
  mrpLabel: string | null;
  productSize: string | null;
  color: string | null;
  variantLabel: string | null;
  sku: string | null;
  unit: string;
  costCodeLetter: string | null;
  branding: ShopLabelBranding;
  fields: BarcodeLabelFields;
}

function paiseOf(value: BarcodeLabelItem['sellPaise']): bigint | null {
  if (value === null || value === undefined || value === '') return null;
  try {
    return toWholePaise(typeof value === 'string' ? value.replace(/,/g, '') : value);
  } catch {
    return null;
  }
}

const textOrNull = (v: string | null | undefined) => (v && v.trim() !== '' ? v : null);

export function buildBarcodeLabelData(
  item: BarcodeLabelItem,
  branding: ShopLabelBranding,
  options: { size: BarcodeLabelSize; settings?: BarcodeLabelSettings | null; orgSettings?: unknown },
): BarcodeLabelData {
  const settings = options.settings ?? resolveEffectiveBarcodeLabelSettings(options.orgSettings);
  const embed = isCostCodeOnLabelEnabled(options.orgSettings);
  const mode = resolveProductPriceLabelMode(options.orgSettings);
  const sell = paiseOf(item.sellPaise);
  const cost = paiseOf(item.costPaise);
  const mrpLabel = mode === 'rate' && sell !== null && cost !== null && cost > sell ? formatINR(cost) : null;
  return {
    name: item.name,
    barcode: resolveLabelBarcode(item.barcode, item.costCodeLetter, embed),
    description: textOrNull(item.description),
    priceLabel: labelPriceText(sell, mode === 'mrp' ? 'MRP' : 'Rate'),
    mrpLabel,
    productSize: textOrNull(item.size),
    color: textOrNull(item.color),
    variantLabel: textOrNull(item.variantLabel),
    sku: textOrNull(item.sku),
    unit: textOrNull(item.unit) ?? 'pcs',
    costCodeLetter: embed ? textOrNull(item.costCodeLetter) : null,
    branding,
    fields: resolveBarcodeLabelFields(options.size, settings),
  };
}
