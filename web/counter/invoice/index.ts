export {
  DRAFT_BILL_NUMBER,
  GOODWILL_SOURCE_BILL,
  normalizePaymentMethod,
  PAYMENT_METHODS,
  UNKNOWN_SHOP_NAME,
  type PaymentMethod,
  type ShopInvoice,
  type ShopInvoiceDocumentKind,
  type ShopInvoiceEinvoice,
  type ShopInvoiceItem,
  type ShopInvoiceReturnMeta,
} from './shopInvoice';
export {
  normalizeLocalSaleRecord,
  parseSaleItems,
  saleItemsOf,
  saleLineItems,
  saleLineKey,
  saleLinesToDraftCart,
  type DraftCartLine,
  type SaleItem,
  type SaleItemKind,
  type StoredSaleRecord,
} from './saleItems';
export { reconciledSaleTotalPaise } from './reconciledSaleTotal';
export {
  applyLinkedExchangeReturnToInvoice,
  exchangeInvoiceNetTotalRupees,
  parseLinkedExchangeReturn,
  type LinkedExchangeReturn,
} from './linkedExchangeReturn';
export { readEinvoice, saleItemToInvoiceItem, saleToShopInvoice, type SaleToShopInvoiceOptions } from './saleToShopInvoice';
export { buildDraftInvoice, type DraftInvoiceCartLine, type DraftInvoiceInput, type DraftInvoicePricing } from './buildDraftInvoice';
export { mapLocalSaleListRow, type SaleListRow } from './saleListRow';
export { LAST_COMPLETED_BILL_KEY, readLastCompletedBillId, writeLastCompletedBillId } from './lastCompletedBill';
export {
  invoiceKindApiBase,
  invoiceKindSelectorLabel,
  invoiceKindSubpaths,
  useInvoiceKindPaths,
  type InvoiceKindPagePaths,
} from './invoiceKindPaths';
export { InvoiceKindSelector, type InvoiceKindSelectorProps } from './InvoiceKindSelector';
