import { addAmounts, maxAmount, round2, subtractAmount } from '@/foundation/money';
import { normalizeGstin } from '@/foundation/fields';
import type { CartLine } from '@/counter/cart';
import type { SaleItem } from '@/counter/invoice';
import type { SubmittedBenefits } from '@/counter/checkout';
import type { SplitPaymentLine } from '@/counter/tender';
import { isExchangeInCartLine, isProductCartLine, linesGrossRupees, walletWithinBill, type InvoicePricing, type ManualDiscountMode } from '@/counter/pricing';
import type { ShopInvoiceKind } from '@/counter/settings';
import { catalogNumberOrZero } from '@/inventory/pricing';
import { courierShipmentOf, type CourierState } from './courier';
import { billIssuedAtIso, billSequenceOf } from './ownerBillMetadata';

/** One product line of a saved bill: the stored line's fields, as far as the counter knows them. */
export type SaleSubmissionItem = Pick<
  SaleItem,
  | 'name'
  | 'qty'
  | 'priceRupees'
  | 'inventoryItemId'
  | 'productId'
  | 'barcode'
  | 'sku'
  | 'size'
  | 'color'
  | 'variantLabel'
  | 'unit'
  | 'catalogDiscountValue'
  | 'catalogDiscountPercentApplied'
> & {
  itemKind?: string;
  skipBillDiscounts?: true;
  catalogDiscountKind?: string;
  lineExtraDiscountRupees?: number;
};

/** A returned item taken back on an exchange bill. */
export interface SaleSubmissionExchangeLine {
  name: string;
  qty: number;
  priceRupees: number;
  listPriceRupees?: number;
  inventoryItemId: string | null;
  goodwillExchange?: true;
  exchangeSource: { shopSaleId: string | null; lineKey: string | null };
}

export interface SaleSubmissionCourier {
  enabled: true;
  address: string;
  pinCode: string;
  deliveryService: string;
  orderSource: string;
  courierService: string | null;
  expectedDeliveryAt: string | null;
}

export interface SaleSubmissionMembership {
  action: 'enroll' | 'upgrade';
  type?: string;
  feeRupees: number;
  cardNumber?: string;
}

/** The body of a new bill's POST and of an edit's PATCH. Fields only there "when" are optional. */
export interface SaleSubmission {
  clientId?: string;
  idempotencyKey?: string;
  customerId: string | null;
  customerName: string | null;
  customerPhone: string | null;
  deliveryAddress?: string;
  customerGstin: string | null;
  staffId: string | null;
  salesBoyName: string | null;
  issueInvoice: true;
  invoiceKind: ShopInvoiceKind;
  retailUnlockCode?: string;
  discountPercent?: number;
  discountRupees?: number;
  taxRatePercent: number;
  taxIncluded: boolean;
  paymentMethod: string;
  selectedOfferId: string | null;
  skipOffer: boolean;
  showUpiQrOnInvoice?: boolean;
  checkoutStaffUpiId?: string | null;
  paidRupees?: number;
  terminalPayment?: Record<string, unknown>;
  splitPayments?: SplitPaymentLine[];
  loyaltyRedeemPoints?: number;
  walletPaymentRupees?: number;
  exchangeCreditRupees?: number;
  exchangeInLines?: SaleSubmissionExchangeLine[];
  giftCardCode?: string;
  totalRupees: number;
  gstRupees: number;
  pricingJson: InvoicePricing;
  membershipCheckout?: SaleSubmissionMembership;
  items: SaleSubmissionItem[];
  courierShipment?: SaleSubmissionCourier;
  /** A restaurant's table the bill is for; absent for a takeaway. */
  tableId?: string;
  billIssuedAt?: string;
  billSequence?: number;
  /** Sent only on the resend after the cashier agreed to record tax collected at source. */
  confirmTcs?: true;
}

/** Everything the counter knows about the bill at the moment of saving. */
export interface SaleSubmissionInput {
  /** The bill's client identifier; absent on an edit. */
  clientId?: string | null;
  /** True when the bill being saved is an existing invoice. */
  edit?: boolean;
  cart: readonly CartLine[];
  customerId?: string | null;
  /** Name and phone as the customer rules resolved them for saving. */
  customerName?: string | null;
  customerPhone?: string | null;
  billingAddress?: string | null;
  customerGstin?: string | null;
  staffId?: string | null;
  salesBoyName?: string | null;
  invoiceKind: ShopInvoiceKind;
  /** The unexpired retail unlock of the organisation, when one is held. */
  retailUnlockCode?: string | null;
  discountMode: ManualDiscountMode;
  /** The store-discount field (rupees or percent by mode), as typed. */
  discountValue?: string | number | null;
  /** The tax-rate field as typed. */
  taxRate?: string | number | null;
  defaultTaxIncluded: boolean;
  /** The method tender records (`recordedPaymentMethod`: with split, the split's other method). */
  paymentMethod: string;
  selectedOfferId?: string | null;
  /** Set when a payment QR account is known. */
  paymentQr?: { showUpiQrOnInvoice: boolean; checkoutStaffUpiId: string | null } | null;
  /** `recordedPaidRupees` of tender. */
  paidRupees?: number | null;
  terminalPayment?: Record<string, unknown> | null;
  /** `recordedSplitPayments` of tender: present only when split is on and something is due. */
  splitPayments?: readonly SplitPaymentLine[] | null;
  /** `submittedBenefits`: points and a gift card only when an agreeing quote valued them. */
  benefits?: SubmittedBenefits | null;
  /** The priced total, before points and exchange credit (the pricing record's own). */
  totalRupees: number;
  /** The quote's bill total when it agrees with the bill: sent instead of the counter's own. */
  quotedBillTotalRupees?: number | null;
  pricing: InvoicePricing;
  membership?: (SaleSubmissionMembership & { ready: boolean }) | null;
  courier?: CourierState | null;
  /** The restaurant table chosen for the bill, else null (a takeaway). */
  tableId?: string | null;
  /** The owner's bill date field ("YYYY-MM-DDTHH:mm", local time). */
  billIssuedAt?: string | null;
  /** The owner's sequence field as typed. */
  billSequence?: string | number | null;
}

/** A typed number field read as a number; empty or unreadable is 0. */
export function fieldNumber(value: string | number | null | undefined): number {
  if (typeof value === 'number') return Number.isFinite(value) ? value : 0;
  const parsed = Number((value ?? '').trim());
  return (value ?? '').trim() !== '' && Number.isFinite(parsed) ? parsed : 0;
}

function trimmedOrNull(value: string | null | undefined): string | null {
  const text = (value ?? '').trim();
  return text === '' ? null : text;
}

const ITEM_TEXT_FIELDS = ['inventoryItemId', 'productId', 'barcode', 'sku', 'size', 'color', 'variantLabel', 'unit'] as const;

function submissionItem(line: CartLine): SaleSubmissionItem {
  const item: SaleSubmissionItem = { name: line.name, qty: line.qty, priceRupees: line.priceRupees };
  for (const key of ITEM_TEXT_FIELDS) {
    const value = line[key];
    if (typeof value === 'string' && value !== '') item[key] = value;
  }
  if (typeof line.itemKind === 'string' && line.itemKind !== '') item.itemKind = line.itemKind;
  if (line.skipBillDiscounts === true) item.skipBillDiscounts = true;
  if (line.catalogDiscountKind) {
    item.catalogDiscountKind = line.catalogDiscountKind;
    if (typeof line.catalogDiscountValue === 'number') item.catalogDiscountValue = line.catalogDiscountValue;
  }
  if (typeof line.catalogDiscountPercentApplied === 'number') item.catalogDiscountPercentApplied = line.catalogDiscountPercentApplied;
  const extra = catalogNumberOrZero(line.lineExtraDiscountRupees);
  if (extra > 0) item.lineExtraDiscountRupees = extra;
  return item;
}

function exchangeLine(line: CartLine): SaleSubmissionExchangeLine {
  const out: SaleSubmissionExchangeLine = {
    name: line.name,
    qty: line.qty,
    priceRupees: line.priceRupees,
    inventoryItemId: trimmedOrNull(line.inventoryItemId),
    exchangeSource: {
      shopSaleId: trimmedOrNull(line.exchangeSource?.shopSaleId),
      lineKey: trimmedOrNull(line.exchangeSource?.lineKey),
    },
  };
  const list = catalogNumberOrZero(line.listPriceRupees);
  if (list > 0) out.listPriceRupees = list;
  if (line.goodwillExchange === true) out.goodwillExchange = true;
  return out;
}

/**
 * The request body of a save, field by field in the order the cloud reads them. A field
 * that applies only in some cases is left out otherwise; an edit never carries the client
 * identifier, the courier shipment, the table or a sequence, which belong to a bill's first save.
 */
export function buildSaleSubmission(input: SaleSubmissionInput): SaleSubmission {
  const edit = input.edit === true;
  const retail = input.invoiceKind === 'RETAIL';
  const body: Partial<SaleSubmission> = {};
  const clientId = trimmedOrNull(input.clientId);
  if (!edit && clientId) {
    body.clientId = clientId;
    body.idempotencyKey = clientId;
  }
  body.customerId = trimmedOrNull(input.customerId);
  body.customerName = trimmedOrNull(input.customerName);
  body.customerPhone = trimmedOrNull(input.customerPhone);
  const courierOn = input.courier?.enabled === true;
  const address = courierOn ? trimmedOrNull(input.courier?.address) : trimmedOrNull(input.billingAddress);
  if (address) body.deliveryAddress = address;
  body.customerGstin = normalizeGstin(input.customerGstin) || null;
  body.staffId = trimmedOrNull(input.staffId);
  body.salesBoyName = trimmedOrNull(input.salesBoyName);
  body.issueInvoice = true;
  body.invoiceKind = input.invoiceKind;
  const unlock = trimmedOrNull(input.retailUnlockCode);
  if (retail && unlock) body.retailUnlockCode = unlock;
  if (input.discountMode === 'percent') body.discountPercent = fieldNumber(input.discountValue);
  else body.discountRupees = fieldNumber(input.discountValue);
  body.taxRatePercent = retail ? 0 : fieldNumber(input.taxRate);
  body.taxIncluded = retail ? false : input.defaultTaxIncluded;
  body.paymentMethod = input.paymentMethod;
  body.selectedOfferId = trimmedOrNull(input.selectedOfferId);
  body.skipOffer = body.selectedOfferId === null;
  if (input.paymentQr) {
    body.showUpiQrOnInvoice = input.paymentQr.showUpiQrOnInvoice;
    body.checkoutStaffUpiId = input.paymentQr.checkoutStaffUpiId;
  }
  if (typeof input.paidRupees === 'number' && Number.isFinite(input.paidRupees)) body.paidRupees = input.paidRupees;
  if (input.terminalPayment) body.terminalPayment = input.terminalPayment;
  if (input.splitPayments && input.splitPayments.length > 0) body.splitPayments = input.splitPayments.map((part) => ({ ...part }));
  const points = Math.floor(catalogNumberOrZero(input.benefits?.loyaltyRedeemPoints));
  if (points > 0) body.loyaltyRedeemPoints = points;
  const exchangeLines = input.cart.filter(isExchangeInCartLine);
  // The wallet pays at most what the bill charges after points and exchange credit.
  const billTotal = round2(
    subtractAmount(input.totalRupees, addAmounts(input.pricing.loyaltyRedeemValueRupees ?? 0, linesGrossRupees(exchangeLines))),
  );
  const wallet = walletWithinBill(input.benefits?.walletPaymentRupees, billTotal);
  if (wallet > 0) body.walletPaymentRupees = wallet;
  if (exchangeLines.length > 0) {
    body.exchangeCreditRupees = linesGrossRupees(exchangeLines);
    body.exchangeInLines = exchangeLines.map(exchangeLine);
  }
  const giftCard = trimmedOrNull(input.benefits?.giftCardCode);
  if (giftCard) body.giftCardCode = giftCard;
  // The bill total is what the bill charges: after the points' value, as its stored pricing adds
  // up (a total before points would read as ₹5 more taxable value on the saved bill). An exchange
  // bill keeps the new goods' total: its credit travels apart and its linking values the bill by it.
  body.totalRupees =
    exchangeLines.length > 0
      ? input.totalRupees
      : typeof input.quotedBillTotalRupees === 'number' && Number.isFinite(input.quotedBillTotalRupees)
        ? input.quotedBillTotalRupees
        : round2(maxAmount(0, billTotal));
  body.gstRupees = input.pricing.gstRupees;
  body.pricingJson = input.pricing;
  const membership = input.membership;
  if (membership?.ready) {
    const checkout: SaleSubmissionMembership = { action: membership.action, feeRupees: membership.feeRupees };
    if (membership.action === 'enroll' && membership.type) checkout.type = membership.type;
    const card = (membership.cardNumber ?? '').trim().toUpperCase().replace(/\s/g, '');
    if (card) checkout.cardNumber = card;
    body.membershipCheckout = checkout;
  }
  body.items = input.cart.filter(isProductCartLine).map(submissionItem);
  if (!edit && courierOn && input.courier) body.courierShipment = courierShipmentOf(input.courier);
  const tableId = edit ? null : trimmedOrNull(input.tableId);
  if (tableId) body.tableId = tableId;
  const issuedAt = billIssuedAtIso(input.billIssuedAt);
  if (issuedAt) body.billIssuedAt = issuedAt;
  const sequence = edit ? null : billSequenceOf(input.billSequence);
  if (sequence !== null) body.billSequence = sequence;
  return body as SaleSubmission;
}
