export {
  PrintError,
  DirectPrintError,
  mapUnknownPrintError,
  directPrintUserMessage,
  DIRECT_PRINT_MESSAGES,
  type PrintErrorCode,
  type DirectPrintErrorCode,
} from './printErrors';
export { printJobQueue } from './printJobQueue';
export { withPrintGuard, buildReceiptPrintKey, PRINT_DEDUPE_MS, type PrintGuardOutcome, type ReceiptPrintKeyInput } from './printGuard';
export {
  listDesktopPrinters,
  canUseDesktopPrint,
  desktopPrintRaw,
  canUseDesktopPdfPrint,
  desktopPrintPdfSilent,
  type DesktopPrinter,
} from './desktopPrint';
export { printReceiptRaw, printLabelRaw, isAnyDirectPrintTransportAvailable, type RawPrinterSettings } from './transport';
export { dispatchRawPrint, dispatchRawPrintCopies, type RawPrintProfile } from './dispatch';
export { resolveLabelPrintRouting, resolveReceiptRoute } from './routing';
export { registerPrintBridgeClient, type PrintBridgeClient, type PrintBridgeRawJob } from './printBridgePort';
export {
  PrintRuntime,
  getPrintRuntime,
  printRuntime,
  setDefaultPrintRuntimeServices,
  type ReceiptDocumentRequest,
  type BrowserInvoicePrintRequest,
  type PrintRuntimeOptions,
  type PrintRuntimeServices,
} from './PrintRuntime';
export type { PrintJob, PrintResult, PrintRenderer, ReceiptPrintJob } from './printJob';
export { printShopInvoice, type ShopInvoicePrintInput, type ShopInvoicePrintCallbacks } from './printShopInvoice';
export { useShopInvoicePrint, type UseShopInvoicePrintOptions, type ShopInvoicePrintOverrides } from './useShopInvoicePrint';
