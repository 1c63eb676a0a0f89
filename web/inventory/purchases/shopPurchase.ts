/** A purchase voucher as the cloud and the device answer it (amounts in paise, as digit texts). */
export interface ShopPurchaseItem {
  id: string;
  inventoryItemId: string | null;
  productName: string;
  hsnSac: string | null;
  quantity: number;
  ratePaise: string;
  gstRatePercent: number | null;
  lineTotalPaise: string;
  sellPricePaise: string | null;
  lineSize: string | null;
  costCodeLetter: string | null;
  resolveAction: string | null;
  resolvedProductId: string | null;
  taxInclusive: boolean;
  barcode?: string | null;
}

export interface ShopPurchasePayment {
  id: string;
  amountPaise: string;
  paymentMethod: string;
  createdBy: { name: string } | null;
  notes: string | null;
  createdAt: string;
}

export interface ShopPurchase {
  id: string;
  purchaseNumber: string | null;
  status: string;
  paymentStatus: 'PAID' | 'PARTIAL' | 'UNPAID';
  booksPosted: boolean | null;
  supplierId: string | null;
  supplier: { id: string | null; name: string; gstNumber: string | null; address: string | null; phone: string | null };
  purchaseDate: string;
  billNumber: string | null;
  paymentTerms: string | null;
  dueDate: string | null;
  matchStatus: string | null;
  purchaseOrder: { id: string; orderNumber: string } | null;
  goodsReceipt: { id: string; receiptNumber: string } | null;
  createdBy: { name: string } | null;
  items: ShopPurchaseItem[];
  subtotalPaise: string;
  discountPaise: string;
  taxPaise: string;
  extraChargesPaise: string;
  totalPaise: string;
  paidAmountPaise: string;
  cgstPaise: string;
  sgstPaise: string;
  igstPaise: string;
  supplyType: 'INTER' | 'INTRA';
  notes: string | null;
  payments: ShopPurchasePayment[];
  _pendingSync?: boolean;
}

export interface ShopPurchaseRow {
  id: string;
  purchaseDate: string;
  supplier: { id: string | null; name: string };
  purchaseNumber: string | null;
  billNumber: string | null;
  _count: { items: number };
  totalPaise: string;
  status: string;
  paymentStatus: string;
  createdBy: { name: string } | null;
  _pendingSync?: boolean;
}

/** One line of the purchase request (rupees as the form holds them). */
export interface PurchaseRequestLine {
  inventoryItemId: string | null;
  productName: string;
  quantity: number;
  rateRupees: number;
  sellRupees: number | null;
  gstRatePercent: number | null;
  hsnSac: string | null;
  costCodeLetter: string | null;
  size: string | null;
  taxInclusive: boolean;
  resolveAction: 'link_existing' | 'add_variant' | 'create_product';
  productId: string | null;
}
