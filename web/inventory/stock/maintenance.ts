import { normalizeShopBarcodeInput } from '../barcodes/shopBarcode';
import { filterCostCodeInput } from '../barcodes/costCode';
import type { InventoryItem } from '../records/inventoryItem';
import { normalizeVariantAxis, upperFirst } from '../sectors/variantAxis';
import { isStandardSizeToken } from '../variants/variantSize';

export const MAINTENANCE_TEXTS = {
  noNames: 'Enter at least one size',
  addFailed: 'Could not add sizes',
  productFailed: 'Could not save the product',
  variantFailed: 'Could not save the variant',
  variantDeleteFailed: 'Could not delete the variant',
  productDeleteFailed: 'Could not delete the product',
  barcodeFailed: 'Could not generate a barcode',
  historyFailed: 'Could not load history.',
} as const;

export function addedVariantsText(n: number, product: string): string {
  return `Added ${n} variant(s) to ${product}`;
}

export function barcodeGeneratedText(name: string): string {
  return `Barcode generated for ${name} — open the label again to print.`;
}

export function axisWord(axis: string | null): string {
  return normalizeVariantAxis(axis ?? 'size');
}

export function addVariantsTitle(axis: string | null, product: string): string {
  return `Add ${axisWord(axis)}s — ${product}`;
}

export interface AddVariantsForm {
  names: string;
  color: string;
  reorderLevel: string;
  openingStock: string;
  sellRupees: string;
  costRupees: string;
  supplierName: string;
  batchNo: string;
}

export const EMPTY_ADD_VARIANTS: AddVariantsForm = {
  names: '',
  color: '',
  reorderLevel: '',
  openingStock: '',
  sellRupees: '',
  costRupees: '',
  supplierName: '',
  batchNo: '',
};

const blankToNull = (text: string) => (text.trim() === '' ? null : text.trim());
const numberOr = (text: string, fallback: number) => {
  const n = Number(text.trim());
  return text.trim() !== '' && Number.isFinite(n) ? n : fallback;
};

/**
 * The add-variants request: one variant per comma- or line-separated name. On the size axis a
 * name that is no standard size token (such as "dixy") becomes a display label.
 */
export function addVariantsRequest(form: AddVariantsForm, axis: string | null): { variants: Record<string, unknown>[] } | { error: string } {
  const names = form.names
    .split(/[,\n]/)
    .map((n) => n.trim())
    .filter((n) => n !== '');
  if (names.length === 0) return { error: MAINTENANCE_TEXTS.noNames };
  const sizeAxis = axisWord(axis) === 'size';
  return {
    variants: names.map((name) => {
      const entry: Record<string, unknown> = {
        ...(sizeAxis && !isStandardSizeToken(name) ? { size: null, variantLabel: name } : { size: name, variantLabel: null }),
        color: blankToNull(form.color),
        supplierName: blankToNull(form.supplierName),
        batchNo: blankToNull(form.batchNo),
        quantity: Math.max(0, Math.round(numberOr(form.openingStock, 0))),
        sellRupees: blankToNull(form.sellRupees),
        costRupees: blankToNull(form.costRupees),
      };
      if (form.reorderLevel.trim() !== '') entry.reorderLevel = Math.max(0, Math.round(numberOr(form.reorderLevel, 0)));
      return entry;
    }),
  };
}

export interface EditVariantForm {
  size: string;
  color: string;
  barcode: string;
  barcodeAliases: string[];
  sku: string;
  quantity: string;
  reorderLevel: string;
  sellRupees: string;
  costRupees: string;
  costCodeLetter: string;
  useProductDiscount: boolean;
  discountKind: 'PERCENT' | 'FIXED' | null;
  discountValue: string;
  useProductGst: boolean;
  gstRatePercent: number;
}

const rupeesText = (paise: bigint | null) => {
  if (paise === null) return '';
  const whole = paise / 100n;
  const part = paise % 100n;
  return part === 0n ? whole.toString() : `${whole}.${part.toString().padStart(2, '0')}`;
};

export function editVariantForm(item: InventoryItem): EditVariantForm {
  return {
    size: item.size ?? '',
    color: item.color ?? '',
    barcode: item.barcode ?? '',
    barcodeAliases: [...item.barcodeAliases],
    sku: item.sku ?? '',
    quantity: String(item.quantity),
    reorderLevel: String(item.reorderLevel),
    sellRupees: rupeesText(item.sellPaise),
    costRupees: rupeesText(item.costPaise),
    costCodeLetter: item.costCodeLetter ?? '',
    // Rows that carry a copy of the product's own rate or discount follow the product.
    useProductDiscount:
      item.discountKind === null ||
      (item.discountKind === item.product?.discountKind && item.discountValue === item.product?.discountValue),
    discountKind: item.discountKind ?? 'PERCENT',
    discountValue: item.discountValue === null ? '' : String(item.discountValue),
    useProductGst: item.gstRatePercent === null || item.gstRatePercent === item.product?.gstRatePercent,
    gstRatePercent: item.gstRatePercent ?? 18,
  };
}

/** The whole edit of one variant (PATCH /api/v1/shop/inventory). */
export function editVariantRequest(itemId: string, form: EditVariantForm): Record<string, unknown> {
  const body: Record<string, unknown> = {
    itemId,
    size: blankToNull(form.size),
    color: blankToNull(form.color),
    barcode: normalizeShopBarcodeInput(form.barcode),
    barcodeAliases: form.barcodeAliases,
    sku: blankToNull(form.sku),
    quantity: Math.max(0, Math.round(numberOr(form.quantity, 0))),
    reorderLevel: Math.max(0, Math.round(numberOr(form.reorderLevel, 0))),
    sellRupees: blankToNull(form.sellRupees),
    costRupees: blankToNull(form.costRupees),
    costCodeLetter: blankToNull(filterCostCodeInput(form.costCodeLetter)),
    useProductDiscount: form.useProductDiscount,
    useProductGst: form.useProductGst,
  };
  if (!form.useProductDiscount) {
    body.discountKind = form.discountKind;
    body.discountValue = numberOr(form.discountValue, 0);
  }
  if (!form.useProductGst) body.gstRatePercent = form.gstRatePercent;
  return body;
}

export function axisTitle(axis: string | null): string {
  return upperFirst(axisWord(axis));
}
