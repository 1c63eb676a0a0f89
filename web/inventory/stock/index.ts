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
export { ProductStockList, STOCK_LIST_TEXTS, type ProductStockListProps, type StockListActions } from './ProductStockList';
export { InventoryStockPage } from './InventoryStockPage';
export { useStockSteps, STOCK_STEP_FAILED, type StockSteps } from './useStockSteps';
export {
  AGE_FILTER_DAYS,
  AGE_FILTER_LABELS,
  ageCutoffMs,
  orderProducts,
  orderVariants,
  STOCK_FILTER_LABELS,
  type AgeFilter,
  type StockFilter,
} from './stockList';
export { InventoryInsightsPanel, INSIGHT_PERIODS, type InventoryInsightsPanelProps, type InsightDays, type InsightItem, type InventoryInsights } from './InventoryInsightsPanel';
export { AddCategoryDialog, ADD_CATEGORY_TEXTS, categoryAddedText, categoryExistsText, existingCategoryFor, type AddCategoryDialogProps } from './AddCategoryDialog';
export { INVENTORY_PAGE_TEXTS, InventoryMoreOptions, type InventoryMoreOptionsProps } from './InventoryMoreOptions';
export { StockReportPage } from './StockReportPage';
export { isReportLow, STOCK_REPORT_TEXTS, stockReportItems, stockReportRow, stockReportSummary, type StockReportSummary } from './stockReport';
export { InventoryLotsPage, LOTS_TEXTS } from './InventoryLotsPage';
export { destinationBranches, TRANSFER_TEXTS, TransferStockPage, type RecentTransfer, type TransferBranch } from './TransferStockPage';
