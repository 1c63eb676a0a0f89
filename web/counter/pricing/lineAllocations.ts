import { addRupees, divideRupees, isAmountPresent, subtractRupees } from '@/foundation/money';
import { catalogNumberOrZero } from '@/inventory/pricing';
import { alignProductNumericArrayToCart } from './alignToCart';
import { isProductCartLine, isSkipCartLine, type CartLineKindFields } from './cartLineKinds';
import { lineGrossRupees, type GrossLine } from './linesGross';
import type { InvoicePricing, ManualDiscountMode } from './pricingTypes';
import { spreadDiscountOverLines } from './spreadDiscountOverLines';

export interface LineAllocationOptions {
  /** Line hints are shown at all. */
  enabled: boolean;
  /** The bill's whole discount. */
  discountRupees: number;
  mode: ManualDiscountMode;
  /** The store discount in rupees, spread over the lines in percent mode. */
  storeDiscountRupees?: number | null;
  /** Offer amounts per cart line (or per product line). */
  offerLineDiscountRupees?: readonly number[] | null;
  /** A stored per-line list; used as it is when it has one entry per cart line. */
  storedLineDiscountRupees?: readonly number[] | null;
}

export interface InvoiceLineAllocation {
  discountRupees: number;
  discountedLineRupees: number;
  discountedUnitRupees: number;
}

function offerPerCartLine(cart: readonly CartLineKindFields[], offer: readonly number[] | null | undefined): number[] | null {
  if (!offer) return null;
  if (offer.length === cart.length) return offer.map((value) => catalogNumberOrZero(value));
  if (offer.length === cart.filter(isProductCartLine).length) return alignProductNumericArrayToCart(cart, offer);
  return null;
}

/** The discount each cart line shows on a bill, its discounted amount and unit price; null when no hints apply. */
export function resolveInvoiceLineAllocations(
  cart: readonly (GrossLine & CartLineKindFields)[],
  options: LineAllocationOptions,
): InvoiceLineAllocation[] | null {
  const offer = offerPerCartLine(cart, options.offerLineDiscountRupees);
  if (!options.enabled || !(catalogNumberOrZero(options.discountRupees) > 0)) return null;
  if (options.mode === 'rupees' && !offer) return null;
  let discounts: number[];
  if (options.storedLineDiscountRupees?.length === cart.length) {
    discounts = options.storedLineDiscountRupees.map((value) => catalogNumberOrZero(value));
  } else {
    const gross = cart.map(lineGrossRupees);
    const skip = cart.map(isSkipCartLine);
    const store =
      options.mode === 'percent'
        ? spreadDiscountOverLines(gross, catalogNumberOrZero(options.storeDiscountRupees), skip)
        : cart.map(() => 0);
    discounts = cart.map((_, i) => addRupees(store[i] ?? 0, skip[i] ? 0 : (offer?.[i] ?? 0)));
  }
  return cart.map((line, i) => {
    const discountRupees = discounts[i] ?? 0;
    const qty = catalogNumberOrZero(line.qty);
    const discountedLineRupees = Math.max(0, subtractRupees(lineGrossRupees(line), discountRupees));
    return {
      discountRupees,
      discountedLineRupees,
      discountedUnitRupees: qty === 0 ? 0 : divideRupees(discountedLineRupees, qty),
    };
  });
}

/** Whether a bill shows per-line discount hints. */
export function shouldShowLineDiscountHints(
  pricing: InvoicePricing | null | undefined,
  mode: ManualDiscountMode | null | undefined,
  offerRupees?: number | null,
  catalogRupees?: number | null,
): boolean {
  if (catalogNumberOrZero(catalogRupees) > 0 || catalogNumberOrZero(offerRupees) > 0) return true;
  if (pricing && isAmountPresent(pricing.membershipDiscountRupees ?? 0)) return true;
  if (pricing?.lineDiscountRupees?.some((amount) => isAmountPresent(amount))) return true;
  if (mode === 'percent') return true;
  if (mode !== 'rupees' && pricing) return pricing.manualDiscountMode === 'percent' || pricing.discountPercent > 0;
  return false;
}
