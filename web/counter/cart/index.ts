export { EXCHANGE_IN_LINE_ROLE, type CartExchangeSource, type CartItemKind, type CartLine } from './cartLine';
export {
  cartSaleLinesTotalQty,
  formatCartTotalQtyLabel,
  isBillLinkedExchangeLine,
  isExchangeInLine,
  isGoodwillExchangeLine,
  lineTotal,
  mergeCarts,
  mergeLineIntoCart,
  newLineId,
  partitionCartLines,
  roundQty,
  saleLineDisplayName,
  sameLine,
  sortCartForDisplay,
} from './cartOps';
export {
  cartStockProblem,
  changeLineQty,
  NEGATIVE_STOCK_WARNING,
  negativeStockWarning,
  removeLine,
  setLineQty,
  stockProblemForNewLine,
  type CartChange,
  type CartStockOptions,
} from './cartStock';
export {
  EXCHANGE_CREDIT_ABOVE_MRP_AT_CART,
  exchangeCreditExceedsCap,
  exchangeCreditUnitCapRupees,
  exchangeLineProblem,
  exchangeLineReturnableQty,
  overReturnText,
  replaceExchangeLine,
} from './exchangeLineRules';
export { buildManualLine, MANUAL_LINE_TEXTS, nextManualLineName, type ManualLineInput, type ManualRowItem } from './manualLine';
export {
  billingProductOf,
  cartLineFromInventoryItem,
  inventoryProductId,
  type BillingProduct,
} from './inventoryLine';
export {
  ADDED_FROM_SCAN_TEXT,
  DRAFT_RESTORED_TEXT,
  INVOICE_DRAFT_MAX_AGE_MS,
  INVOICE_DRAFT_SAVE_DELAY_MS,
  invoiceDraftKey,
  readInvoiceDraft,
  removeInvoiceDraft,
  SCAN_ADD_ITEM_KEY,
  takeRestorableInvoiceDraft,
  takeScanHandOffLine,
  writeInvoiceDraft,
  type InvoiceDraft,
} from './invoiceDraft';
