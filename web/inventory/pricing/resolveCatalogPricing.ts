import { catalogNumberOrZero, readCatalogNumber } from './readNumber';

export type CatalogDiscountKind = 'PERCENT' | 'FIXED';

/** The catalogue fields that a product and each of its variants may carry. */
export interface CatalogPricingInput {
  discountKind?: string | null;
  /** Percent for PERCENT, rupees off per unit for FIXED. */
  discountValue?: number | string | null;
  gstRatePercent?: number | string | null;
}

export interface CatalogDiscount {
  kind: CatalogDiscountKind;
  value: number;
}

export interface CatalogPricingResolution {
  discountKind: CatalogDiscountKind | null;
  discountValue: number;
  gstRatePercent: number | null;
  /** True unless the variant's own discount applies. */
  inheritedDiscount: boolean;
  /** True when the variant has no rate of its own. */
  inheritedGst: boolean;
}

export function isCatalogDiscountKind(value: unknown): value is CatalogDiscountKind {
  return value === 'PERCENT' || value === 'FIXED';
}

/**
 * The discount that a set of catalogue fields grants, or null. A kind without a
 * value above 0 grants nothing, so a variant with "PERCENT 0" still inherits
 * its product's discount.
 */
export function countedCatalogDiscount(kind: unknown, value: unknown): CatalogDiscount | null {
  if (!isCatalogDiscountKind(kind)) return null;
  const amount = catalogNumberOrZero(value);
  return amount > 0 ? { kind, value: amount } : null;
}

function discountOf(fields: CatalogPricingInput | null | undefined): CatalogDiscount | null {
  return fields ? countedCatalogDiscount(fields.discountKind, fields.discountValue) : null;
}

function rateOf(fields: CatalogPricingInput | null | undefined): number | null {
  return fields ? readCatalogNumber(fields.gstRatePercent) : null;
}

/** The bill's default rate when it is a rate above 0, else null. */
export function billDefaultRate(billDefaultGst: unknown): number | null {
  const rate = readCatalogNumber(billDefaultGst);
  return rate !== null && rate > 0 ? rate : null;
}

/** Discount and GST rate of a variant: the variant's own, else the product's, else the bill's default rate. */
export function resolveCatalogPricing(
  variant: CatalogPricingInput | null | undefined,
  product: CatalogPricingInput | null | undefined,
  billDefaultGst?: number | null,
): CatalogPricingResolution {
  const own = discountOf(variant);
  const discount = own ?? discountOf(product);
  const ownRate = rateOf(variant);
  return {
    discountKind: discount?.kind ?? null,
    discountValue: discount?.value ?? 0,
    gstRatePercent: ownRate ?? rateOf(product) ?? billDefaultRate(billDefaultGst),
    inheritedDiscount: own === null,
    inheritedGst: ownRate === null,
  };
}
