export {
  availableQtyForInventoryLine,
  formatStockDisplay,
  isInfiniteStock,
  mergeStockCheckItems,
  stockLimitMessage,
  validateCartStock,
  type StockCheckItem,
  type StockCheckLine,
  type StockCheckOptions,
  type StockCheckResult,
} from './stockRules';
