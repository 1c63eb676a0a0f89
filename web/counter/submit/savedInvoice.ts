import { rupeesToPaise } from '@/foundation/money';
import {
  buildDraftInvoice,
  readEinvoice,
  saleItemsOf,
  saleLinesToDraftCart,
  type DraftInvoiceCartLine,
  type DraftInvoiceInput,
  type DraftInvoicePricing,
  type ShopInvoice,
} from '@/counter/invoice';
import { isExchangeInCartLine, parsePricingJson, readStoredPaise, reconcileStoredPricingWithInvoiceLines, type InvoicePricing } from '@/counter/pricing';
import { presentText } from '@/counter/storedFields';
import type { SavedSale } from './sendSale';

/** The counter's fields kept where the answer's record lacks them. */
const KEPT_AMOUNTS = [
  'walletPaymentRupees',
  'loyaltyRedeemedPoints',
  'loyaltyRedeemValueRupees',
  'offerDiscountRupees',
  'subtotalRupees',
  'subtotalBeforeDiscountRupees',
  'catalogDiscountRupees',
  'afterCatalogDiscountRupees',
] as const satisfies readonly (keyof InvoicePricing)[];
const KEPT_LISTS = ['taxLines', 'lineDiscountRupees', 'appliedOffers', 'splitPayments', 'catalogLineDiscountRupees'] as const;

/**
 * The answer's pricing record over the counter's: the answer wins field by field, and the
 * counter fills in what the answer lacks (a list only when the counter's is not empty).
 */
export function mergeAnswerPricing(answer: InvoicePricing | null, counter: InvoicePricing): InvoicePricing {
  if (!answer) return { ...counter };
  const merged: InvoicePricing = { ...answer };
  const target = merged as unknown as Record<string, unknown>;
  const source = counter as unknown as Record<string, unknown>;
  for (const key of KEPT_AMOUNTS) {
    if (merged[key] === undefined && counter[key] !== undefined) target[key] = source[key];
  }
  for (const key of KEPT_LISTS) {
    const own = merged[key];
    const theirs = counter[key];
    if ((!Array.isArray(own) || own.length === 0) && Array.isArray(theirs) && theirs.length > 0) target[key] = [...theirs];
  }
  if (!merged.membershipSnapshot && counter.membershipSnapshot) merged.membershipSnapshot = { ...counter.membershipSnapshot };
  if (!merged.membershipDiscountLabel && counter.membershipDiscountLabel) merged.membershipDiscountLabel = counter.membershipDiscountLabel;
  return merged;
}

export interface SavedInvoiceInput {
  sale: SavedSale;
  orgName: string | null;
  cashierName: string | null;
  customerName: string | null;
  customerPhone: string | null;
  customerGstin: string | null;
  salesBoyName: string | null;
  paymentMethod: string;
  invoiceKind: DraftInvoiceInput['invoiceKind'];
  /** The counter's pricing at the save. */
  pricing: DraftInvoicePricing;
  /** The cart at the save. */
  cart: readonly DraftInvoiceCartLine[];
  /** The cart as it was when an exchange bill was saved (its returned lines included). */
  exchangeSnapshot?: readonly DraftInvoiceCartLine[] | null;
  walletPaymentRupees?: number | null;
  customerIsMember?: boolean;
  membershipSold?: boolean;
  membershipLabel?: string | null;
  upiVpa?: string | null;
  upiPayeeName?: string | null;
  showUpiQr?: boolean | null;
  upiQrLabel?: string | null;
}

/** The invoice to print for a bill just saved: the answer's numbers on the counter's layout. */
export function buildSavedInvoice(input: SavedInvoiceInput): ShopInvoice {
  const { sale } = input;
  const answerItems = saleItemsOf(sale);
  const cart: readonly DraftInvoiceCartLine[] =
    input.exchangeSnapshot && input.exchangeSnapshot.length > 0
      ? input.exchangeSnapshot
      : answerItems.length > 0
        ? saleLinesToDraftCart(answerItems)
        : input.cart;
  const answerPricing = parsePricingJson(sale.pricingJson);
  const answerTotal = readStoredPaise(sale.totalPaise);
  const wallet = (input.walletPaymentRupees ?? 0) > 0;
  let pricing: InvoicePricing | null = null;
  if (answerPricing || wallet) {
    const lines = cart.filter((line) => !isExchangeInCartLine(line));
    pricing = reconcileStoredPricingWithInvoiceLines(mergeAnswerPricing(answerPricing, input.pricing), lines, answerTotal ?? undefined);
  }
  const member = Boolean(pricing?.membershipSnapshot ?? input.pricing.membershipSnapshot);
  const invoice = buildDraftInvoice({
    orgName: input.orgName,
    cashierName: input.cashierName,
    customerName: presentText(sale.customerName) ?? input.customerName,
    customerPhone: presentText(sale.customerPhone) ?? input.customerPhone,
    customerGstin: presentText(sale.customerGstin) ?? input.customerGstin,
    salesBoyName: presentText(sale.salesBoyName) ?? input.salesBoyName,
    paymentMethod: presentText(sale.paymentMethod) ?? input.paymentMethod,
    billNumber: sale.billNumber,
    invoiceKind: input.invoiceKind,
    cart,
    pricing: pricing ?? input.pricing,
    loyaltyRedeemValueRupees: (pricing ?? input.pricing).loyaltyRedeemValueRupees,
    walletPaymentRupees: (pricing ?? input.pricing).walletPaymentRupees ?? input.walletPaymentRupees,
    customerIsMember: member || input.customerIsMember === true || input.membershipSold === true,
    membershipLabel: presentText(pricing?.membershipSnapshot?.name) ?? input.membershipLabel,
    // The cloud keeps the account the bill's payment QR pays; the counter's own wins when given.
    upiVpa: input.upiVpa ?? presentText(sale.upiVpa),
    upiPayeeName: input.upiPayeeName ?? presentText(sale.upiPayeeName),
    showUpiQr: input.showUpiQr,
    upiQrLabel: input.upiQrLabel ?? presentText(sale.upiQrLabel),
  });
  // The stored record is what the bill is: its pricing and totals stand as the answer gave them.
  if (pricing) invoice.pricing = pricing;
  if (answerTotal !== null) invoice.totalPaise = answerTotal.toString();
  const gst = readStoredPaise(sale.gstPaise);
  invoice.gstPaise = (gst ?? rupeesToPaise(invoice.pricing.gstRupees)).toString();
  invoice.notes = presentText(sale.notes);
  invoice.createdAt = presentText(sale.createdAt) ?? invoice.createdAt;
  invoice.einvoice = readEinvoice(sale.einvoice);
  return invoice;
}
