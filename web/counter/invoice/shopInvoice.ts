import type { ShopInvoiceKind } from '@/counter/settings';
import type { InvoicePricing } from '@/counter/pricing';

export const PAYMENT_METHODS = ['CASH', 'UPI', 'CARD', 'BANK', 'CREDIT'] as const;
export type PaymentMethod = (typeof PAYMENT_METHODS)[number];

/** A known payment method, else "CASH". */
export function normalizePaymentMethod(value: unknown): PaymentMethod {
  return typeof value === 'string' && (PAYMENT_METHODS as readonly string[]).includes(value) ? (value as PaymentMethod) : 'CASH';
}

/** The bill number of a bill not yet saved. */
export const DRAFT_BILL_NUMBER = 'DRAFT';
/** The shop name of a bill whose shop is unknown. */
export const UNKNOWN_SHOP_NAME = 'Shop';
/** The source bill of an exchange made without one. */
export const GOODWILL_SOURCE_BILL = 'No bill';

export type ShopInvoiceDocumentKind = 'EXCHANGE_INVOICE' | 'CREDIT_NOTE';

/** One printed line. */
export interface ShopInvoiceItem {
  name: string;
  qty: number;
  priceRupees: number;
  size?: string | null;
  color?: string | null;
  variantLabel?: string | null;
  sku?: string | null;
  barcode?: string | null;
  unit?: string | null;
  hsnSac?: string | null;
  skipBillDiscounts?: boolean;
  itemKind?: string | null;
  lineRole?: string | null;
  listPriceRupees?: number | null;
}

export interface ShopInvoiceReturnMeta {
  returnValueRupees: number;
  exchangeValueRupees: number;
  refundRupees: number;
  additionalPaidRupees: number;
  refundMethod: string | null;
  netLabel: string;
}

export interface ShopInvoiceEinvoice {
  irn: string | null;
  ackNo: string | null;
  signedQr: string | null;
}

/** The one model of a bill that previews, receipts, PDFs and shares render. */
export interface ShopInvoice {
  orgName: string;
  billNumber: string;
  invoiceKind: ShopInvoiceKind;
  /** Absent on a sale. */
  documentKind?: ShopInvoiceDocumentKind;
  customerName: string | null;
  customerPhone: string | null;
  customerGstin: string | null;
  customerIsMember?: boolean;
  membershipLabel?: string | null;
  salesBoyName: string | null;
  /** The user who made the bill. */
  cashierName: string | null;
  paymentMethod: PaymentMethod;
  /** Payment QR details; set only when the QR is shown. */
  upiVpa?: string;
  upiPayeeName?: string | null;
  showUpiQr?: boolean;
  upiQrLabel?: string | null;
  items: ShopInvoiceItem[];
  /** The items taken back on an exchange bill. */
  replacementItems?: ShopInvoiceItem[];
  exchangeSourceBillNumber?: string | null;
  originalBillNumber?: string | null;
  returnMeta?: ShopInvoiceReturnMeta;
  /** Decimal text of whole paise. */
  totalPaise: string;
  /** Decimal text of whole paise. */
  gstPaise: string;
  pricing: InvoicePricing;
  notes: string | null;
  /** ISO time. */
  createdAt: string;
  einvoice: ShopInvoiceEinvoice | null;
}
