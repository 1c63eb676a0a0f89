/** The fields of a laid-out receipt that the canvas receipt draws. */
export interface CanvasReceiptRow {
  label: string;
  value: string;
  bold?: boolean;
}

export interface CanvasReceiptItem {
  name: string;
  subtitle?: string | null;
  hsnSac?: string | null;
  discountHint?: string | null;
  qty: string | number;
  rate: string;
  amount: string;
}

export interface CanvasReceiptDocument {
  layout: { paper?: string | null; dpi: number; compact: boolean; marginMm: number; safeInsetMm: number; widthMm: number };
  documentTitle?: string | null;
  documentNumberLabel?: string | null;
  displayName: string;
  duplicateCopy?: boolean;
  showLogo?: boolean;
  logoUrl?: string | null;
  gstin?: string | null;
  address?: string | null;
  contactLine?: string | null;
  billNumber: string;
  headerBillNumber?: string | null;
  originalBillNumber?: string | null;
  metaRows: CanvasReceiptRow[];
  lineItems: CanvasReceiptItem[];
  replacementItems?: CanvasReceiptItem[] | null;
  replacementTotalQty?: string | number | null;
  totalQty?: string | number | null;
  itemQtyLabel?: string | null;
  totals: CanvasReceiptRow[];
  returnBlock?: CanvasReceiptRow[] | null;
  termsText?: string | null;
  upiQr?: { uri: string; label?: string | null; sizePx: number; vpa?: string | null; amountText?: string | null } | null;
  irnQr?: { value: string; irn?: string | null } | null;
  barcode?: { value: string; displayNumber?: string | null } | null;
  footerText?: string | null;
  cashTender?: { received: string; change: string; changeLabel: string } | null;
  lineUnitPriceColumnLabel?: string | null;
}
