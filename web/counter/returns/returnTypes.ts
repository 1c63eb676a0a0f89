/** A line of a bill as the cloud says it can still come back. */
export interface ReturnableLine {
  lineKey: string;
  productName: string;
  variantSubtitle?: string | null;
  barcode?: string | null;
  sku?: string | null;
  size?: string | null;
  color?: string | null;
  variantLabel?: string | null;
  unit?: string | null;
  inventoryItemId?: string | null;
  productId?: string | null;
  originalQty: number;
  returnedQty: number;
  remainingQty: number;
  /** Price paid per unit. */
  unitPriceRupees: number;
  /** MRP per unit. */
  listUnitPriceRupees: number;
}

export type ReturnType = 'RETURN' | 'EXCHANGE';

export const RETURN_REASONS = [
  { value: 'CUSTOMER_CHANGED_MIND', label: 'Customer changed mind' },
  { value: 'WRONG_PRODUCT', label: 'Wrong product / size' },
  { value: 'DAMAGED', label: 'Damaged' },
  { value: 'DEFECTIVE', label: 'Defective' },
  { value: 'OTHER', label: 'Other' },
] as const;

export type ReturnReason = (typeof RETURN_REASONS)[number]['value'];

export const REFUND_METHODS = [
  { value: 'CASH', label: 'Cash' },
  { value: 'UPI', label: 'UPI' },
  { value: 'CARD', label: 'Card' },
  { value: 'BANK', label: 'Bank transfer' },
  { value: 'WALLET', label: 'Wallet balance' },
  { value: 'CREDIT', label: 'Store credit / udhaar' },
  { value: 'OTHER', label: 'Other' },
] as const;

export type RefundMethod = (typeof REFUND_METHODS)[number]['value'];

/** A replacement the customer takes in a wizard exchange. */
export interface ReplacementItem {
  inventoryItemId: string | null;
  name: string;
  size?: string | null;
  variantLabel?: string | null;
  qty: number;
  priceRupees: number;
}

/** The body of a new return or exchange. */
export interface ReturnRequest {
  clientId: string;
  shopSaleId: string;
  type: ReturnType;
  reason: ReturnReason | string;
  notes?: string;
  refundMethod: RefundMethod | string;
  lines: { lineKey: string; returnQty: number }[];
  exchangeItems?: { inventoryItemId?: string; name: string; qty: number; priceRupees: number }[];
  linkedExchangeSaleId?: string;
  staffId?: string;
  staffName?: string;
}

/** A return receipt as the list and the receipt page read it. */
export interface ReturnReceiptLine {
  id: string;
  productName: string;
  size?: string | null;
  variantLabel?: string | null;
  sku?: string | null;
  barcode?: string | null;
  returnQty: number;
  unitLabel?: string | null;
  unitPricePaise?: string | null;
  lineRefundPaise?: string | null;
  isExchangeIn: boolean;
}

export interface ReturnReceipt {
  id: string;
  returnNumber: string;
  type: ReturnType;
  reason?: string | null;
  refundMethod?: string | null;
  notes?: string | null;
  createdAt?: string | null;
  organization?: { name?: string | null } | null;
  shopSale?: { id?: string | null; billNumber?: string | null; customerName?: string | null; createdAt?: string | null } | null;
  exchangeSale?: { id?: string | null; billNumber?: string | null } | null;
  customerName?: string | null;
  customerPhone?: string | null;
  staff?: { name?: string | null } | null;
  staffName?: string | null;
  createdBy?: { name?: string | null } | null;
  lines: ReturnReceiptLine[];
  returnValuePaise?: string | null;
  exchangeValuePaise?: string | null;
  refundAmountPaise?: string | null;
  additionalPaidPaise?: string | null;
  _pendingSync?: boolean;
}
