/** The procurement documents as the cloud answers them (amounts in paise, as digit texts). */
export interface PurchaseOrderLine {
  productName: string;
  hsnSac: string | null;
  qtyOrdered: number;
  ratePaise: string;
  taxablePaise: string;
  taxPaise: string;
  gstRatePercent: number | null;
  inventoryItemId?: string | null;
}

export interface PurchaseOrder {
  id: string;
  orderNumber: string;
  orderDate: string;
  expectedDate: string | null;
  status: string;
  supplierId: string;
  supplier: { name: string; phone: string | null };
  notes: string | null;
  lines: PurchaseOrderLine[];
  subtotalPaise: string;
  taxPaise: string;
  totalPaise: string;
  goodsReceipts: { id: string; receiptNumber: string }[];
}

export interface GoodsReceiptLine {
  inventoryItemId: string | null;
  productName: string;
  hsnSac: string | null;
  qtyReceived: number;
  qtyDamaged: number | null;
  ratePaise: string;
}

export interface GoodsReceipt {
  id: string;
  receiptNumber: string;
  receiptDate: string;
  status: string;
  supplierId: string;
  supplier: { name: string };
  purchaseOrder: { id: string; orderNumber: string } | null;
  notes: string | null;
  lines: GoodsReceiptLine[];
}

/** Prints one laid-out document (the printing subsystem's, handed in by the route page). */
export type PrintDocument = (element: HTMLElement) => Promise<void>;
