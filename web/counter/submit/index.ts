export { newBillClientId } from './billClientId';
export {
  buildSaleSubmission,
  fieldNumber,
  type SaleSubmission,
  type SaleSubmissionCourier,
  type SaleSubmissionExchangeLine,
  type SaleSubmissionInput,
  type SaleSubmissionItem,
  type SaleSubmissionMembership,
} from './saleSubmission';
export { negativeLineText, runSaveChecks, SAVE_CHECK_TEXTS, type SaveCheckInput, type SaveCheckResult } from './saveChecks';
export {
  COURIER_ADDRESS_MAX,
  courierCheckError,
  courierShipmentOf,
  EMPTY_COURIER_STATE,
  expectedDeliveryIso,
  formatPinCodeInput,
  toggleCourier,
  type CourierState,
} from './courier';
export {
  billIssuedAtIso,
  billSequenceOf,
  hourLabel,
  localDateTimeField,
  parseLocalDateTimeField,
  showsOwnerBillMetadata,
  type OwnerBillMetadataAccess,
} from './ownerBillMetadata';
export { tcsConfirmText, tcsPreviewOf, type TcsPreview } from './tcsConfirm';
export {
  failureTextOf,
  SAVE_FAILED_TEXT,
  saveFailureText,
  savedSaleOf,
  sendSale,
  type SavedSale,
  type SendFetch,
  type SendSaleInput,
  type SendSaleOutcome,
} from './sendSale';
export { buildSavedInvoice, mergeAnswerPricing, type SavedInvoiceInput } from './savedInvoice';
export {
  KITCHEN_TICKET_CLOSE_MS,
  KITCHEN_TICKET_TEXTS,
  kitchenTicketHtml,
  kitchenTicketRows,
  parseKitchenTicket,
  printKitchenTicket,
  type KitchenTicket,
  type KitchenTicketLine,
  type KitchenTicketWindowHost,
} from './kitchenTicket';
export {
  BILL_NUMBER_PREVIEW_CACHE_MS,
  fetchBillNumberPreview,
  forgetBillNumberPreviews,
  type BillNumberPreviewOptions,
} from './billNumberPreview';
export {
  editingBillBanner,
  loadReopenedBill,
  REOPEN_TEXTS,
  reopenStoredBill,
  type LoadReopenedBillInput,
  type ReopenedBill,
  type ReopenOutcome,
} from './reopenBill';
export { REFRESH_COALESCE_MS, refreshAfterSave, type RefreshAfterSaveInput } from './refreshAfterSave';
export { createSaleSaver, savedToastText, type CardCollection, type SaleSaver, type SaleSaverDeps, type SavedBill } from './saleSaver';
export { useSaleSubmit, type UseSaleSubmit } from './useSaleSubmit';
export { OwnerBillMetadataPanel, type OwnerBillMetadataPanelProps } from './OwnerBillMetadataPanel';
export { CourierPanel, type CourierPanelProps, type CourierPresets } from './CourierPanel';
