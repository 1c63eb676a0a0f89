import { addRupees, multiplyRupees } from '@/foundation/money';
import { computeCatalogDiscountRupees, effectiveCatalogDiscountPercent } from './catalogDiscountAmount';
import {
  billDefaultRate,
  countedCatalogDiscount,
  resolveCatalogPricing,
  type CatalogDiscountKind,
  type CatalogPricingInput,
} from './resolveCatalogPricing';
import { catalogNumberOrZero, readCatalogNumber } from './readNumber';

/** The cart line fields that catalogue pricing reads. */
export interface CatalogPricingCartLine {
  qty: number;
  priceRupees: number;
  inventoryItemId?: string | null;
  hsnSac?: string | null;
  catalogDiscountKind?: string | null;
  catalogDiscountValue?: number | string | null;
  /** The percentage granted at the counter, within the catalogue's. */
  catalogDiscountPercentApplied?: number | null;
  lineExtraDiscountRupees?: number | null;
  /** The item's rate copied onto the line when it was added. */
  gstRatePercent?: number | string | null;
  /** "EXCHANGE_IN" for a returned item taken back in an exchange. */
  lineRole?: string | null;
}

/** An inventory record as catalogue pricing reads it: the variant's fields and its product's. */
export interface CatalogPricedItem extends CatalogPricingInput {
  hsnSac?: string | null;
  product?: CatalogPricingInput | null;
}

/** Items by inventory item identifier, as a map or a plain record. */
export type CatalogItemLookup<T> = ReadonlyMap<string, T> | Readonly<Record<string, T | undefined>>;

export interface ClientCatalogPricingLine {
  qty: number;
  priceRupees: number;
  /** Rupees off the whole line: catalogue discount plus the line's extra discount, at most the line's value. */
  catalogDiscountRupees: number;
  gstRatePercent: number;
  hsnSac: string | null;
  inventoryItemId: string | null;
  /** Set on an exchange-in line: it takes no bill discount and no tax rate. */
  skipBillDiscounts?: true;
}

export function lookupCatalogItem<T>(items: CatalogItemLookup<T> | null | undefined, id: string | null | undefined): T | undefined {
  if (!items || !id) return undefined;
  if (items instanceof Map) return items.get(id);
  const record = items as Readonly<Record<string, T | undefined>>;
  return Object.hasOwn(record, id) ? record[id] : undefined;
}

function presentText(value: string | null | undefined): string | null {
  if (typeof value !== 'string') return null;
  const trimmed = value.trim();
  return trimmed === '' ? null : trimmed;
}

interface LineResolution {
  kind: CatalogDiscountKind | null;
  value: number;
  rate: number | null;
}

function resolveLine(line: CatalogPricingCartLine, item: CatalogPricedItem | undefined, billDefaultGst: unknown): LineResolution {
  if (item) {
    const resolved = resolveCatalogPricing(item, item.product, billDefaultRate(billDefaultGst));
    return { kind: resolved.discountKind, value: resolved.discountValue, rate: resolved.gstRatePercent };
  }
  // An item the page does not hold keeps the discount and rate copied onto the line when it was added.
  const snapshot = countedCatalogDiscount(line.catalogDiscountKind, line.catalogDiscountValue);
  const ownRate = readCatalogNumber(line.gstRatePercent);
  return { kind: snapshot?.kind ?? null, value: snapshot?.value ?? 0, rate: ownRate !== null && ownRate >= 0 ? ownRate : billDefaultRate(billDefaultGst) };
}

/** One catalogue line per cart line, in cart order, for the counter's bill pricing. */
export function buildClientCatalogPricingLines(
  lines: readonly CatalogPricingCartLine[],
  itemsById: CatalogItemLookup<CatalogPricedItem> | null | undefined,
  billDefaultGst?: number | null,
): ClientCatalogPricingLine[] {
  return lines.map((line) => {
    const qty = catalogNumberOrZero(line.qty);
    const priceRupees = catalogNumberOrZero(line.priceRupees);
    const item = lookupCatalogItem(itemsById, line.inventoryItemId);
    const hsnSac = presentText(line.hsnSac) ?? presentText(item?.hsnSac) ?? null;
    const inventoryItemId = line.inventoryItemId ?? null;
    if (line.lineRole === 'EXCHANGE_IN') {
      return { qty, priceRupees, catalogDiscountRupees: 0, gstRatePercent: 0, hsnSac, inventoryItemId, skipBillDiscounts: true };
    }
    const resolved = resolveLine(line, item, billDefaultGst);
    const value =
      resolved.kind === 'PERCENT'
        ? effectiveCatalogDiscountPercent(resolved.value, line.catalogDiscountPercentApplied)
        : resolved.value;
    const catalogue = computeCatalogDiscountRupees(qty, priceRupees, resolved.kind, value);
    const extra = Math.max(0, catalogNumberOrZero(line.lineExtraDiscountRupees));
    const gross = multiplyRupees(qty, priceRupees);
    const catalogDiscountRupees = Math.min(gross, addRupees(catalogue, extra));
    return { qty, priceRupees, catalogDiscountRupees, gstRatePercent: resolved.rate ?? 0, hsnSac, inventoryItemId };
  });
}

/** The catalogue fields copied onto a new cart line. */
export interface CartCatalogDiscountSnapshot {
  catalogDiscountKind?: CatalogDiscountKind;
  catalogDiscountValue?: number;
  catalogDiscountPercentApplied?: number;
}

export function cartCatalogDiscountSnapshot(
  variant: CatalogPricingInput | null | undefined,
  product: CatalogPricingInput | null | undefined,
): CartCatalogDiscountSnapshot {
  const resolved = resolveCatalogPricing(variant, product);
  if (resolved.discountKind === null) return {};
  const snapshot: CartCatalogDiscountSnapshot = {
    catalogDiscountKind: resolved.discountKind,
    catalogDiscountValue: resolved.discountValue,
  };
  if (resolved.discountKind === 'PERCENT') snapshot.catalogDiscountPercentApplied = resolved.discountValue;
  return snapshot;
}
