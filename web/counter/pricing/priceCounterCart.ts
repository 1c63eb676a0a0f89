import { addAmounts, percentOfRupees, round2, subtractAmount } from '@/foundation/money';
import type { DiscountBasis, ShopInvoiceKind } from '@/counter/settings';
import {
  buildClientCatalogPricingLines,
  catalogNumberOrZero,
  type CatalogItemLookup,
  type CatalogPricedItem,
} from '@/inventory/pricing';
import type { CartLine } from '@/counter/cart';
import { productValuesForBillLines } from './alignToCart';
import { buildBillCatalogPricingLines } from './buildBillCatalogPricingLines';
import { isBillCartLine, isExchangeInCartLine, isProductCartLine } from './cartLineKinds';
import { isMembershipUpsellLine } from '@/customers/membership';
import { computeCounterBillPricing } from './computeCounterBillPricing';
import { walletWithinBill } from './counterAmountDue';
import { discountableAfterCatalogRupees } from './linePayAmounts';
import { extendCatalogPricingForLineItemsGross } from './extendCatalogPricingForLineItemsGross';
import { linesGrossRupees } from './linesGross';
import type { AppliedOffer, CounterBillPricing, ManualDiscountMode, SupplyType } from './pricingTypes';

/** The offer preview's answer, as far as pricing reads it. */
export interface OfferPricingPreview {
  offerDiscountRupees?: number | null;
  /** One amount per product line. */
  lineDiscountRupees?: readonly number[] | null;
  offerDetails?: readonly AppliedOffer[] | null;
}

/** The membership preview's answer, as far as pricing reads it. */
export interface MembershipPricingPreview {
  membershipDiscountRupees?: number | null;
  /** One amount per product line. */
  lineDiscountRupees?: readonly number[] | null;
}

export interface CounterCartPricingInput {
  cart: readonly CartLine[];
  /** The inventory records the page knows, by inventory item identifier, each with its product. */
  catalogItems?: CatalogItemLookup<CatalogPricedItem> | null;
  /** The counter's tax-rate field (used for lines whose item sets no rate). */
  billTaxRatePercent?: number | null;
  invoiceKind: ShopInvoiceKind;
  template: { defaultTaxIncluded: boolean; useDecimalPlaces: boolean; discountBasis: DiscountBasis };
  offer?: OfferPricingPreview | null;
  membership?: MembershipPricingPreview | null;
  membershipDiscountLabel?: string | null;
  manualDiscountMode?: ManualDiscountMode | null;
  manualDiscountRupees?: number | null;
  manualDiscountPercent?: number | null;
  loyaltyRedeemedPoints?: number | null;
  loyaltyRedeemValueRupees?: number | null;
  walletPaymentRupees?: number | null;
  supplyType?: SupplyType | null;
}

function present(value: number | null | undefined): number {
  return Math.max(0, round2(catalogNumberOrZero(value)));
}

/**
 * The counter's whole pricing of a cart: catalogue lines, bill lines, their
 * pricing (offer, membership, store discount, tax, rounding), the gross guard
 * and the record fields the counter stores with the sale.
 */
export function priceCounterCart(input: CounterCartPricingInput): CounterBillPricing {
  const retail = input.invoiceKind === 'RETAIL';
  const billRate = retail ? 0 : Math.max(0, catalogNumberOrZero(input.billTaxRatePercent));
  const productCatalogLines = buildClientCatalogPricingLines(
    input.cart.filter(isProductCartLine),
    input.catalogItems ?? null,
    billRate,
  );
  const lines = buildBillCatalogPricingLines({
    cart: input.cart,
    productCatalogLines,
    billTaxRatePercent: billRate,
    invoiceKind: input.invoiceKind,
  });
  const mode: ManualDiscountMode = input.manualDiscountMode === 'percent' ? 'percent' : 'rupees';
  const priced = computeCounterBillPricing({
    lines,
    offerDiscountRupees: input.offer?.offerDiscountRupees ?? 0,
    offerLineDiscountRupees: productValuesForBillLines(input.cart, input.offer?.lineDiscountRupees),
    membershipDiscountRupees: input.membership?.membershipDiscountRupees ?? 0,
    membershipLineDiscountRupees: productValuesForBillLines(input.cart, input.membership?.lineDiscountRupees),
    manualDiscountRupees: input.manualDiscountRupees,
    manualDiscountMode: mode,
    manualDiscountPercent: input.manualDiscountPercent,
    taxIncluded: !retail && input.template.defaultTaxIncluded,
    invoiceKind: input.invoiceKind,
    supplyType: input.supplyType ?? 'INTRA',
    useDecimalPlaces: input.template.useDecimalPlaces,
    discountBasis: input.template.discountBasis,
  });
  const pricing = extendCatalogPricingForLineItemsGross(priced, input.cart);
  pricing.subtotalRupees = pricing.afterCatalogDiscountRupees ?? pricing.subtotalRupees;

  const percent = Math.max(0, catalogNumberOrZero(input.manualDiscountPercent));
  if (mode === 'percent') {
    const discountable = discountableAfterCatalogRupees(lines);
    pricing.manualDiscountRupees = Math.min(discountable, percentOfRupees(discountable, percent));
    if (percent > 0) pricing.manualDiscountPercent = percent;
  } else {
    // What the lines took: a discount larger than the bill is recorded as the bill.
    pricing.manualDiscountRupees = Math.min(present(input.manualDiscountRupees), pricing.storeDiscountRupees ?? 0);
  }

  if (pricing.offerDiscountRupees !== undefined && input.offer?.offerDetails?.length) {
    pricing.appliedOffers = [...input.offer.offerDetails];
  }
  const label = input.membershipDiscountLabel?.trim();
  if (pricing.membershipDiscountRupees !== undefined && label) pricing.membershipDiscountLabel = label;
  const points = Math.max(0, Math.floor(catalogNumberOrZero(input.loyaltyRedeemedPoints)));
  const loyalty = present(input.loyaltyRedeemValueRupees);
  if (points > 0 || loyalty > 0) {
    pricing.loyaltyRedeemedPoints = points;
    pricing.loyaltyRedeemValueRupees = loyalty;
  }
  const billLines = input.cart.filter(isBillCartLine);
  const membershipIndex = billLines.findIndex((line) => isMembershipUpsellLine(line));
  const membershipLine = billLines[membershipIndex];
  if (membershipLine) {
    pricing.membershipSaleLine = {
      billLineIndex: membershipIndex,
      name: membershipLine.name,
      qty: catalogNumberOrZero(membershipLine.qty),
      priceRupees: catalogNumberOrZero(membershipLine.priceRupees),
    };
    if (membershipLine.hsnSac) pricing.membershipSaleLine.hsnSac = membershipLine.hsnSac;
  }
  const exchangeLines = input.cart.filter(isExchangeInCartLine);
  if (exchangeLines.length > 0) pricing.exchangeCreditRupees = linesGrossRupees(exchangeLines);
  const billTotal = round2(subtractAmount(pricing.totalRupees, addAmounts(loyalty, pricing.exchangeCreditRupees ?? 0)));
  const wallet = walletWithinBill(input.walletPaymentRupees, billTotal);
  if (wallet > 0) pricing.walletPaymentRupees = wallet;
  return pricing;
}
