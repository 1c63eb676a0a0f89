import { multiplyAmount, multiplyRupees, percentOfRupees, round2, subtractAmount, divideAmount } from '@/foundation/money';
import { isCatalogDiscountKind, resolveCatalogPricing, type CatalogPricingInput } from './resolveCatalogPricing';
import { catalogNumberOrZero, readCatalogNumber } from './readNumber';

/**
 * Rupees off a quantity at a unit price. The discount never exceeds the line's
 * gross value: PERCENT is capped at 100 %, FIXED (rupees per unit) at the gross.
 */
export function computeCatalogDiscountRupees(qty: unknown, unitPriceRupees: unknown, kind: unknown, value: unknown): number {
  if (!isCatalogDiscountKind(kind)) return 0;
  const amount = catalogNumberOrZero(value);
  const quantity = catalogNumberOrZero(qty);
  const price = catalogNumberOrZero(unitPriceRupees);
  if (amount <= 0 || quantity <= 0 || price <= 0) return 0;
  const gross = multiplyRupees(quantity, price);
  if (kind === 'PERCENT') return Math.min(gross, percentOfRupees(gross, Math.min(amount, 100)));
  return Math.min(gross, multiplyRupees(amount, quantity));
}

/**
 * The percentage granted on a line: what the cashier chose, kept within
 * 0 … the catalogue percentage; the catalogue percentage when nothing was chosen.
 */
export function effectiveCatalogDiscountPercent(catalogPercent: unknown, appliedPercent: unknown): number {
  const catalogue = catalogNumberOrZero(catalogPercent);
  if (catalogue <= 0) return 0;
  if (typeof appliedPercent === 'number' && Number.isFinite(appliedPercent)) {
    return Math.min(catalogue, Math.max(0, appliedPercent));
  }
  return catalogue;
}

/** One unit's price after the catalogue discount of the variant (else its product). */
export function catalogNetUnitRupees(
  priceRupees: unknown,
  variant: CatalogPricingInput | null | undefined,
  product: CatalogPricingInput | null | undefined,
): number {
  const price = readCatalogNumber(priceRupees);
  if (price === null) return 0;
  const rounded = round2(price);
  if (rounded <= 0) return 0;
  const resolved = resolveCatalogPricing(variant, product);
  const off = computeCatalogDiscountRupees(1, rounded, resolved.discountKind, resolved.discountValue);
  return round2(Math.max(0, round2(subtractAmount(rounded, off))));
}

/** The most percent a cashier may grant: the PERCENT value (at most 100); FIXED sets no percentage cap. */
export function getMaxCatalogDiscountPercent(kind: unknown, value: unknown): number | null {
  const amount = catalogNumberOrZero(value);
  return kind === 'PERCENT' && amount > 0 ? Math.min(amount, 100) : null;
}

/** The percentage that takes the MRP down to the net price; 0 when the net is not below the MRP. */
export function percentDiscountFromMrpAndNet(mrp: unknown, net: unknown): number {
  const listPrice = catalogNumberOrZero(mrp);
  if (listPrice <= 0) return 0;
  const netPrice = Math.max(0, catalogNumberOrZero(net));
  if (netPrice >= listPrice) return 0;
  return round2(multiplyAmount(divideAmount(subtractAmount(listPrice, netPrice), listPrice), 100));
}
