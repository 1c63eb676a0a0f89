import { countedCatalogDiscount, type CatalogPricingInput } from './resolveCatalogPricing';

function rate(fields: CatalogPricingInput | null | undefined): number | string | null {
  const value = fields?.gstRatePercent;
  return value === undefined || value === null ? null : value;
}

function hasDiscount(fields: CatalogPricingInput | null | undefined): fields is CatalogPricingInput {
  return !!fields && countedCatalogDiscount(fields.discountKind, fields.discountValue) !== null;
}

/**
 * Merges the two copies of a product's catalogue fields that the counter meets
 * (the one carried on an inventory row and the one from the product list): the
 * copy that grants a discount wins, with its own rate before the other's.
 */
export function enrichBillingProductCatalog<T extends CatalogPricingInput>(
  first: T | null | undefined,
  second: T | null | undefined,
): T | null {
  if (!first && !second) return null;
  const merged = { ...(second ?? {}), ...(first ?? {}) } as T;
  if (hasDiscount(first)) {
    return { ...merged, discountKind: first.discountKind, discountValue: first.discountValue, gstRatePercent: rate(first) ?? rate(second) };
  }
  if (hasDiscount(second)) {
    return { ...merged, discountKind: second.discountKind, discountValue: second.discountValue, gstRatePercent: rate(second) ?? rate(first) };
  }
  return { ...merged, discountKind: null, discountValue: null, gstRatePercent: rate(first) ?? rate(second) };
}
