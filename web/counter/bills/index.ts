export { InvoicesListPage, type BillListRow, type BulkDeleteAnswer } from './InvoicesListPage';
export { InvoiceDetailPage, billDetailUrl, RETURN_QUERY_PARAM, type BillDetail } from './InvoiceDetailPage';
export { CashierSummary } from './CashierSummary';
export { SalesStaffPanel } from './SalesStaffPanel';
export { WhatsAppButton, useWhatsAppConfig, WHATSAPP_CONFIG_URL, type WhatsAppConfig } from './WhatsAppButton';
export {
  INVOICE_HARD_DELETE_CONFIRM_WORD,
  isInvoiceHardDeleteConfirmed,
  isInsideDeleteWindow,
  canBulkDelete,
  bulkDeleteTexts,
  bulkDeleteOutcome,
  singleDeleteTexts,
} from './invoiceDelete';
export {
  BILL_LIST_PAGE_SIZE,
  billListUrl,
  rowsOfKind,
  billListHeading,
  billListEmptyTexts,
  billListLoadingText,
  methodLabel,
  paymentStatusLabel,
  type BillListFilter,
} from './billList';
export { CASHIER_PERIODS, cashierSummaryTiles, cashierSummaryUrl, DEFAULT_CASHIER_PERIOD, type CashierPeriod, type CashierSummaryAnswer } from './cashierSummaryRules';
export { whatsappAction, whatsappCooldownText, whatsappQueuedToast, WHATSAPP_POLL_MS, type WhatsAppDelivery } from './whatsappDelivery';
export { staffCorrectionBody, staffHistoryTitle, staffHistoryUrl, staffWindowText, type StaffHistoryAnswer } from './salesStaff';
export { formatBillTime } from './billTime';
export { billDetailSubpath, recordSubpath, returnReceiptSubpath } from './billPaths';
export { useBillAccess, type BillAccess } from './useBillAccess';

/** The bill detail's address with its return panel open, as the saved-bill banner links it. */
export function billReturnPath(detailPath: string): string {
  return `${detailPath}${detailPath.includes('?') ? '&' : '?'}return=1`;
}
