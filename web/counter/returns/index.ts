export { ReturnExchangeWizard, addReplacement, replacementUnitRupees, returnableLinesUrl, type ReturnExchangeWizardProps } from './ReturnExchangeWizard';
export { InvoiceReturnPanel, billReturnsUrl, type InvoiceReturnPanelProps } from './InvoiceReturnPanel';
export { ReturnsHistoryPage } from './ReturnsHistoryPage';
export { ReturnReceiptPage } from './ReturnReceiptPage';
export { receiptNetLabel, returnReceiptToShopInvoice } from './receiptInvoice';
export { buildReturnRequest, RETURN_FAILED_TEXT, type ReturnDraft } from './returnRequest';
export {
  allReturned,
  chosenLines,
  clampReturnQty,
  lineHint,
  replacementValueRupees,
  returningSummary,
  returnValueRupees,
  settleReturn,
  typedReplacementPrice,
  typedReplacementQty,
  type ReturnQuantities,
  type Settlement,
} from './returnSettlement';
export {
  historyLineText,
  historyMoneyText,
  panelLinesText,
  panelMoneyText,
  reasonText,
  receiptMatches,
  replacementLinesOf,
  returnedLinesOf,
  returnTotals,
} from './returnTexts';
export {
  REFUND_METHODS,
  RETURN_REASONS,
  type RefundMethod,
  type ReplacementItem,
  type ReturnableLine,
  type ReturnReason,
  type ReturnReceipt,
  type ReturnReceiptLine,
  type ReturnRequest,
  type ReturnType,
} from './returnTypes';
export {
  appendExchangeInLines,
  clampExchangeCreditRupees,
  EXCHANGE_CREDIT_ABOVE_MRP_AT_CART,
  exchangeCreditCapText,
  exchangeCreditExceedsCap,
  exchangeCreditUnitCapRupees,
  exchangeInCreditRupees,
  exchangeReturnLineRateRupees,
} from './exchangeCredit';
export { billFinderPrefix, billFinderSuffixPlaceholder, BILL_FINDER_DEFAULT_SUFFIX, cleanBillFinderSuffix, composeBillNumber } from './billFinder';
export {
  dueBackRefusal,
  exchangeAppendRefusal,
  exchangeSessionOf,
  GOODWILL_ON_LINKED_BILL,
  LINKED_ON_GOODWILL_BILL,
  lockedBillRefusal,
  type ExchangeSession,
} from './exchangeSession';
export {
  EXCHANGE_MISSING_BILL_REFERENCE,
  exchangeReturnClientId,
  goodwillExchangeClientId,
  planExchangeLink,
  sendExchangeLink,
  type ExchangeLinkPlan,
  type GoodwillExchangeRequest,
  type SavedExchangeBill,
} from './exchangeLink';
export { CounterExchange, EditExchangeLineDialog, goodwillAllowed, type CounterExchangeProps } from './CounterExchange';
export { recordSavedExchange, resendWaitingExchanges, waitingExchangeLinksKey } from './exchangeFollowUp';
export { planExchangeFromSubmission, planExchangeRecords } from './exchangePlan';
