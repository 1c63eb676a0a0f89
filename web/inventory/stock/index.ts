export {
  availableQtyForInventoryLine,
  formatStockDisplay,
  INFINITE_STOCK_QTY,
  isInfiniteStock,
  mergeStockCheckItems,
  stockLimitMessage,
  validateCartStock,
  type StockCheckItem,
  type StockCheckLine,
  type StockCheckOptions,
  type StockCheckResult,
} from './stockRules';
