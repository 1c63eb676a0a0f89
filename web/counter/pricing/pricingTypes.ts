import type { DiscountBasis } from '@/counter/settings';
import type { SupplyType } from '@/foundation/tax';

/** "INTRA": central and state tax; "INTER": integrated tax. */
export type { SupplyType } from '@/foundation/tax';
/** How the cashier's store discount was entered. */
export type ManualDiscountMode = 'percent' | 'rupees';

/** One line of the bill as priced, in cart order, exchange-in lines left out. */
export interface BillPricingLine {
  qty: number;
  priceRupees: number;
  /** Rupees off the whole line. */
  catalogDiscountRupees: number;
  gstRatePercent: number;
  hsnSac: string | null;
  inventoryItemId: string | null;
  skipBillDiscounts: boolean;
}

/** The result for one bill line. */
export interface PricedBillLine {
  qty: number;
  priceRupees: number;
  grossLineRupees: number;
  catalogDiscountRupees: number;
  afterCatalogLineRupees: number;
  offerLineDiscountRupees: number;
  membershipLineDiscountRupees: number;
  storeLineDiscountRupees: number;
  taxableLineRupees: number;
  gstRatePercent: number;
  gstLineRupees: number;
  /** What the customer pays for the line. */
  payAmountRupees: number;
  hsnSac: string;
}

/** Tax of one bill line, in bill-line order. */
export interface TaxLine {
  hsnSac: string;
  qty: number;
  taxableRupees: number;
  taxRatePercent: number;
  gstRupees: number;
  cgstRupees: number;
  sgstRupees: number;
  igstRupees: number;
}

/**
 * The membership sold as a line of the bill. The bill's stored items are its
 * product lines only, so the record keeps this line and where it stood among
 * the bill lines: a reprint shows it there and every per-line list (tax lines,
 * line discounts) stays matched to its own line.
 */
export interface StoredMembershipLine {
  /** Position among the bill lines (the cart without exchange-in lines). */
  billLineIndex: number;
  name: string;
  qty: number;
  priceRupees: number;
  hsnSac?: string;
}

/** The offer preview's description of an applied offer, stored as it came. */
export type AppliedOffer = Record<string, unknown> & { name?: string };

/** The membership a bill was sold under, as stored with it. */
export type PricingMembershipSnapshot = Record<string, unknown> & { name?: string };

/**
 * The pricing record stored with every sale. Amounts are rupees. Optional
 * amounts are written only when they apply (an offer, a membership discount,
 * points, wallet, exchange credit).
 */
export interface InvoicePricing {
  subtotalBeforeDiscountRupees?: number;
  catalogDiscountRupees?: number;
  afterCatalogDiscountRupees?: number;
  subtotalRupees: number;
  /** Offer + membership + store discount. */
  discountRupees: number;
  storeDiscountRupees?: number;
  taxableRupees: number;
  gstRupees: number;
  cgstRupees: number;
  sgstRupees: number;
  igstRupees: number;
  taxIncluded: boolean;
  /** The rate of the first line with a positive rate, else 0. */
  taxRatePercent: number;
  /**
   * Whole-rupee rounding: the total minus the amount before rounding. Never
   * positive when paise are shown (the bill is rounded down); either sign in
   * whole-rupee mode, so the stored record always adds up to the amount charged.
   */
  roundOffRupees: number;
  discountPercent: number;
  discountBasis: DiscountBasis;
  catalogLineDiscountRupees?: number[];
  offerDiscountRupees?: number;
  appliedOffers?: AppliedOffer[];
  membershipDiscountRupees?: number;
  membershipDiscountLabel?: string;
  loyaltyRedeemedPoints?: number;
  loyaltyRedeemValueRupees?: number;
  walletPaymentRupees?: number;
  exchangeCreditRupees?: number;
  taxLines?: TaxLine[];
  /** Per bill line: catalogue + offer + membership (+ store share in percent mode). */
  lineDiscountRupees?: number[];
  supplyType?: SupplyType;
  placeOfSupply?: string;
  sellerStateCode?: string;
  buyerStateCode?: string;
  sellerGstin?: string;
  buyerGstin?: string;
  documentType?: string;
  manualGstRupees?: number;
  manualDiscountRupees?: number;
  /** Which way the store discount was given; readers take a rupee discount off only in "rupees" mode. */
  manualDiscountMode?: ManualDiscountMode;
  manualDiscountPercent?: number;
  /**
   * The store discount (rupees as well as percent) is inside the lines' taxable
   * values. Records without it took a rupee discount off after tax.
   */
  storeDiscountBeforeTax?: boolean;
  splitPayments?: unknown[];
  terminalPayment?: Record<string, unknown>;
  showUpiQrOnInvoice?: boolean;
  upiVpa?: string;
  upiPayeeName?: string | null;
  upiQrLabel?: string | null;
  staffUpiId?: string;
  giftCardPayments?: unknown[];
  membershipSnapshot?: PricingMembershipSnapshot;
  membershipEnrollmentFeeRupees?: number;
  membershipSaleLine?: StoredMembershipLine;
}

/** What pricing answers on top of the record: the total and its paise. */
export interface PricingTotals {
  totalRupees: number;
  /** Decimal text of whole paise. */
  totalPaise: string;
  /** Decimal text of whole paise. */
  gstPaise: string;
}

/** The counter's pricing of a bill: the record, its totals and the priced lines. */
export type CounterBillPricing = InvoicePricing & PricingTotals & { lines: PricedBillLine[] };
