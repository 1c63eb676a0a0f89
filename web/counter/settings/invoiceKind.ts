/** The two kinds of bill a shop issues: GST tax invoices and retail bills of supply. */
export type ShopInvoiceKind = 'TAX' | 'RETAIL';

/** "RETAIL" stays retail; anything else is a tax invoice. */
export function normalizeShopInvoiceKind(kind: unknown): ShopInvoiceKind {
  return kind === 'RETAIL' ? 'RETAIL' : 'TAX';
}

export const TAX_INVOICE_HEADER_TITLE = 'Tax Invoice';
export const RETAIL_BILL_HEADER_TITLE = 'Retail Bill · Bill of Supply';

export function defaultHeaderTitleForKind(kind: unknown): string {
  return normalizeShopInvoiceKind(kind) === 'RETAIL' ? RETAIL_BILL_HEADER_TITLE : TAX_INVOICE_HEADER_TITLE;
}

export function invoiceKindShortLabel(kind: unknown): 'Retail' | 'Tax / GST' {
  return normalizeShopInvoiceKind(kind) === 'RETAIL' ? 'Retail' : 'Tax / GST';
}
