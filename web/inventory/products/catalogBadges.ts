import { describeCatalogDiscount, resolveCatalogPricing, type CatalogPricingInput } from '../pricing';

/** The badges of a list row: the resolved discount and "GST <rate>%" when a rate resolves. */
export function resolvedCatalogBadges(item: CatalogPricingInput | null, product: CatalogPricingInput | null): string[] {
  const resolved = resolveCatalogPricing(item, product);
  const out: string[] = [];
  const discount = describeCatalogDiscount(resolved.discountKind, resolved.discountValue);
  if (discount) out.push(discount);
  if (resolved.gstRatePercent !== null && resolved.gstRatePercent !== undefined) out.push(`GST ${resolved.gstRatePercent}%`);
  return out;
}
