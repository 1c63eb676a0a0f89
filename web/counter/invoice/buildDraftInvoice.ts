import { addAmounts, isAmountPresent, maxAmount, round2, rupeesToPaise, subtractAmount } from '@/foundation/money';
import type { CartLine } from '@/counter/cart';
import {
  alignProductPricingArrayToCart,
  computeInvoicePricing,
  EMPTY_HSN_SAC,
  isExchangeInCartLine,
  isSkipCartLine,
  linesGrossRupees,
  membershipLineOf,
  resolveInvoiceLineAllocations,
  walletWithinBill,
  withStoredMembershipLine,
  storedInvoiceTotalRupees,
  type AppliedOffer,
  type InvoicePricing,
  type ManualDiscountMode,
  type PricingTotals,
  type TaxLine,
} from '@/counter/pricing';
import { presentText } from '@/counter/storedFields';
import { normalizeShopInvoiceKind, type DiscountBasis, type ShopInvoiceKind } from '@/counter/settings';
import { isMembershipUpsellLine } from '@/customers/membership';
import { catalogNumberOrZero } from '@/inventory/pricing';
import {
  DRAFT_BILL_NUMBER,
  normalizePaymentMethod,
  UNKNOWN_SHOP_NAME,
  type ShopInvoice,
  type ShopInvoiceItem,
} from './shopInvoice';

/** A cart line as the draft reads it; a line restored from a stored bill may have no identifier. */
export type DraftInvoiceCartLine = Omit<CartLine, 'id'> & { id?: string | null };

/** The counter's pricing of the bill, with or without its priced lines. */
export type DraftInvoicePricing = InvoicePricing & Partial<PricingTotals>;

export interface DraftInvoiceInput {
  orgName?: string | null;
  cashierName?: string | null;
  customerName?: string | null;
  customerPhone?: string | null;
  customerGstin?: string | null;
  salesBoyName?: string | null;
  paymentMethod?: string | null;
  cart: readonly DraftInvoiceCartLine[];
  billNumber?: string | null;
  invoiceKind?: ShopInvoiceKind | string | null;
  /** The counter's pricing; without it the cart is priced at one rate from the fields below. */
  pricing?: DraftInvoicePricing | null;
  discountRupees?: number | null;
  discountPercent?: number | null;
  discountBasis?: DiscountBasis | null;
  taxRatePercent?: number | null;
  taxIncluded?: boolean | null;
  useDecimalPlaces?: boolean | null;
  manualDiscountRupees?: number | null;
  manualDiscountMode?: ManualDiscountMode | null;
  manualDiscountPercent?: number | null;
  offerDiscountRupees?: number | null;
  appliedOffers?: readonly AppliedOffer[] | null;
  /** Offer amounts per product line (or per cart line). */
  offerLineDiscountRupees?: readonly number[] | null;
  /** A membership sold with the bill but not (yet) a line of the cart. */
  membershipFeeRupees?: number | null;
  loyaltyRedeemValueRupees?: number | null;
  walletPaymentRupees?: number | null;
  customerIsMember?: boolean | null;
  membershipLabel?: string | null;
  membershipDiscountLabel?: string | null;
  exchangeSourceBillNumber?: string | null;
  upiVpa?: string | null;
  upiPayeeName?: string | null;
  showUpiQr?: boolean | null;
  upiQrLabel?: string | null;
  now?: () => Date;
}

const EMPTY_TAX_LINE: TaxLine = {
  hsnSac: EMPTY_HSN_SAC,
  qty: 0,
  taxableRupees: 0,
  taxRatePercent: 0,
  gstRupees: 0,
  cgstRupees: 0,
  sgstRupees: 0,
  igstRupees: 0,
};

function positive(value: number | null | undefined): number {
  return round2(maxAmount(0, catalogNumberOrZero(value)));
}

function cartItem(line: DraftInvoiceCartLine): ShopInvoiceItem {
  const item: ShopInvoiceItem = { name: line.name, qty: line.qty, priceRupees: line.priceRupees };
  if (line.size) item.size = line.size;
  if (line.color) item.color = line.color;
  if (line.variantLabel) item.variantLabel = line.variantLabel;
  if (line.sku) item.sku = line.sku;
  if (line.barcode) item.barcode = line.barcode;
  if (line.unit) item.unit = line.unit;
  if (line.hsnSac) item.hsnSac = line.hsnSac;
  if (isSkipCartLine(line) && !isExchangeInCartLine(line)) item.skipBillDiscounts = true;
  if (line.itemKind) item.itemKind = line.itemKind;
  if (line.lineRole) item.lineRole = line.lineRole;
  if (typeof line.listPriceRupees === 'number') item.listPriceRupees = line.listPriceRupees;
  return item;
}

function singleRatePricing(input: DraftInvoiceInput, saleLines: readonly DraftInvoiceCartLine[]): DraftInvoicePricing {
  const retail = normalizeShopInvoiceKind(input.invoiceKind) === 'RETAIL';
  const p = computeInvoicePricing({
    items: saleLines,
    discountRupees: input.discountRupees,
    discountPercent: input.discountPercent,
    discountBasis: input.discountBasis,
    taxRatePercent: retail ? 0 : input.taxRatePercent,
    taxIncluded: !retail && input.taxIncluded === true,
    useDecimalPlaces: input.useDecimalPlaces,
  });
  return { ...p, igstRupees: 0 };
}

/** A per-bill-line list laid onto the sale lines (the cart without exchange-in lines). */
function onSaleLines<T>(cart: readonly DraftInvoiceCartLine[], values: readonly T[], filler: T): T[] {
  const aligned = alignProductPricingArrayToCart(cart, values, filler);
  return aligned.filter((_, i) => !isExchangeInCartLine(cart[i] as DraftInvoiceCartLine));
}

function lineDiscountsOf(
  input: DraftInvoiceInput,
  p: DraftInvoicePricing,
  saleLines: readonly DraftInvoiceCartLine[],
  mode: ManualDiscountMode,
  offerRupees: number,
): number[] | null {
  if (p.lineDiscountRupees) {
    const aligned = onSaleLines(input.cart, p.lineDiscountRupees, 0);
    return aligned.map((amount, i) => (isSkipCartLine(saleLines[i] as DraftInvoiceCartLine) ? 0 : amount));
  }
  const enabled =
    (p.catalogDiscountRupees ?? 0) > 0 || offerRupees > 0 || isAmountPresent(p.membershipDiscountRupees ?? 0) || mode === 'percent';
  const allocations = resolveInvoiceLineAllocations(saleLines, {
    enabled,
    discountRupees: p.discountRupees,
    mode,
    storeDiscountRupees: p.storeDiscountRupees ?? input.manualDiscountRupees ?? p.discountRupees,
    offerLineDiscountRupees: input.offerLineDiscountRupees,
  });
  return allocations ? allocations.map((a) => a.discountRupees) : null;
}

/**
 * A bill rebuilt from a saved answer's items lacks the membership line it was
 * priced with: it goes back where it stood, so the record's per-line lists
 * match the lines.
 */
function withMembershipLineOfRecord(input: DraftInvoiceInput): DraftInvoiceInput {
  if (!input.pricing?.membershipSaleLine || input.cart.some((line) => isMembershipUpsellLine(line))) return input;
  const exchange = input.cart.filter(isExchangeInCartLine);
  const bill = withStoredMembershipLine<DraftInvoiceCartLine>(
    input.cart.filter((line) => !isExchangeInCartLine(line)),
    input.pricing,
    membershipLineOf,
  );
  return { ...input, cart: [...bill, ...exchange] };
}

/** The invoice of the bill on the counter, before it is saved: what the preview shows. */
export function buildDraftInvoice(draft: DraftInvoiceInput): ShopInvoice {
  const input = withMembershipLineOfRecord(draft);
  const saleLines = input.cart.filter((line) => !isExchangeInCartLine(line));
  const exchangeLines = input.cart.filter(isExchangeInCartLine);
  const p = input.pricing ?? singleRatePricing(input, saleLines);
  const mode: ManualDiscountMode = input.manualDiscountMode ?? p.manualDiscountMode ?? 'rupees';
  const manualPercent = positive(input.manualDiscountPercent);
  const offerRupees = positive(input.offerDiscountRupees ?? p.offerDiscountRupees);

  const pricing: InvoicePricing = {
    subtotalRupees: p.afterCatalogDiscountRupees ?? p.subtotalRupees,
    discountRupees: p.discountRupees,
    discountPercent: mode === 'percent' && manualPercent > 0 ? manualPercent : p.discountPercent,
    discountBasis: p.discountBasis,
    taxableRupees: p.taxableRupees,
    gstRupees: p.gstRupees,
    cgstRupees: p.cgstRupees,
    sgstRupees: p.sgstRupees,
    igstRupees: p.igstRupees ?? 0,
    taxIncluded: p.taxIncluded,
    taxRatePercent: p.taxRatePercent,
    roundOffRupees: p.roundOffRupees,
    manualDiscountMode: mode,
  };
  if (p.subtotalBeforeDiscountRupees !== undefined) pricing.subtotalBeforeDiscountRupees = p.subtotalBeforeDiscountRupees;
  if (p.catalogDiscountRupees !== undefined) pricing.catalogDiscountRupees = p.catalogDiscountRupees;
  if (p.afterCatalogDiscountRupees !== undefined) pricing.afterCatalogDiscountRupees = p.afterCatalogDiscountRupees;
  if (p.storeDiscountRupees !== undefined) pricing.storeDiscountRupees = p.storeDiscountRupees;
  if (p.supplyType) pricing.supplyType = p.supplyType;
  if (p.storeDiscountBeforeTax === true) pricing.storeDiscountBeforeTax = true;
  const catalogueLines = onSaleLines(input.cart, p.catalogLineDiscountRupees ?? [], 0);
  if (catalogueLines.some((amount) => amount > 0)) pricing.catalogLineDiscountRupees = catalogueLines;
  if (p.taxLines) pricing.taxLines = onSaleLines(input.cart, p.taxLines, EMPTY_TAX_LINE);

  const manualRupees = positive(input.manualDiscountRupees ?? p.manualDiscountRupees);
  if (manualRupees > 0) {
    pricing.manualDiscountRupees = manualRupees;
    if (manualPercent > 0) pricing.manualDiscountPercent = manualPercent;
  }
  if (offerRupees > 0) pricing.offerDiscountRupees = offerRupees;
  const offers = input.appliedOffers ?? p.appliedOffers;
  if (offers && offers.length > 0) pricing.appliedOffers = [...offers];
  if (isAmountPresent(p.membershipDiscountRupees ?? 0)) pricing.membershipDiscountRupees = p.membershipDiscountRupees;
  const discountLabel = presentText(input.membershipDiscountLabel ?? p.membershipDiscountLabel);
  if (discountLabel) pricing.membershipDiscountLabel = discountLabel;

  const lineDiscounts = lineDiscountsOf(input, p, saleLines, mode, offerRupees);
  if (lineDiscounts) pricing.lineDiscountRupees = lineDiscounts;

  const fee = input.cart.some((line) => isMembershipUpsellLine(line)) ? 0 : positive(input.membershipFeeRupees);
  const loyalty = positive(input.loyaltyRedeemValueRupees);
  const exchangeCredit = linesGrossRupees(exchangeLines);
  // A record handed over without its total is charged what it adds up to.
  const pricedTotal = p.totalRupees ?? storedInvoiceTotalRupees({ ...p, loyaltyRedeemValueRupees: 0, exchangeCreditRupees: 0 });
  const newItems = Math.max(0, round2(addAmounts(pricedTotal, fee)));
  const totalRupees = Math.max(0, round2(subtractAmount(addAmounts(pricedTotal, fee), addAmounts(loyalty, exchangeCredit))));
  const wallet = walletWithinBill(input.walletPaymentRupees, totalRupees);
  if (fee > 0) {
    const withFee = (value: number) => round2(addAmounts(value, fee));
    // Only the amounts the record already has: a new one would change how readers add it up.
    if (pricing.subtotalBeforeDiscountRupees !== undefined) pricing.subtotalBeforeDiscountRupees = withFee(pricing.subtotalBeforeDiscountRupees);
    if (pricing.afterCatalogDiscountRupees !== undefined) pricing.afterCatalogDiscountRupees = withFee(pricing.afterCatalogDiscountRupees);
    pricing.subtotalRupees = withFee(pricing.subtotalRupees);
    pricing.taxableRupees = withFee(pricing.taxableRupees);
    pricing.membershipEnrollmentFeeRupees = fee;
  }
  if (loyalty > 0) pricing.loyaltyRedeemValueRupees = loyalty;
  if (wallet > 0) pricing.walletPaymentRupees = wallet;
  if (exchangeCredit > 0) pricing.exchangeCreditRupees = exchangeCredit;

  const paymentMethod = normalizePaymentMethod(input.paymentMethod);
  const invoice: ShopInvoice = {
    orgName: presentText(input.orgName) ?? UNKNOWN_SHOP_NAME,
    billNumber: presentText(input.billNumber) ?? DRAFT_BILL_NUMBER,
    invoiceKind: normalizeShopInvoiceKind(input.invoiceKind),
    customerName: presentText(input.customerName),
    customerPhone: presentText(input.customerPhone),
    customerGstin: presentText(input.customerGstin),
    salesBoyName: presentText(input.salesBoyName),
    cashierName: presentText(input.cashierName),
    paymentMethod,
    items: saleLines.map(cartItem),
    totalPaise: rupeesToPaise(totalRupees).toString(),
    gstPaise: p.gstPaise ?? rupeesToPaise(p.gstRupees).toString(),
    pricing,
    notes: null,
    createdAt: (input.now?.() ?? new Date()).toISOString(),
    einvoice: null,
  };
  if (input.customerIsMember) invoice.customerIsMember = true;
  const membershipLabel = presentText(input.membershipLabel);
  if (membershipLabel) invoice.membershipLabel = membershipLabel;

  const source = presentText(input.exchangeSourceBillNumber);
  if (exchangeLines.length > 0 || source) {
    invoice.documentKind = 'EXCHANGE_INVOICE';
    invoice.replacementItems = exchangeLines.map(cartItem);
    invoice.exchangeSourceBillNumber = source;
    invoice.originalBillNumber = source;
    invoice.returnMeta = {
      returnValueRupees: exchangeCredit,
      exchangeValueRupees: newItems,
      // Credit worth more than the new items is money given back.
      refundRupees: Math.max(0, round2(subtractAmount(exchangeCredit, newItems))),
      additionalPaidRupees: totalRupees,
      refundMethod: paymentMethod,
      netLabel: 'Total',
    };
  }
  const vpa = presentText(input.upiVpa);
  if (input.showUpiQr !== false && vpa) {
    invoice.showUpiQr = true;
    invoice.upiVpa = vpa;
    invoice.upiPayeeName = presentText(input.upiPayeeName);
    invoice.upiQrLabel = presentText(input.upiQrLabel);
  }
  return invoice;
}
