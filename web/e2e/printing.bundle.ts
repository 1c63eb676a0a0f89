// The print runtime and the canvas receipt bundled for a page, so the browser suite renders a
// receipt on a real canvas and sends it through the real shell's printing commands.
import { bundleForPage, WEB_DIR } from './harness/pageBundle';

export const PRINTING_GLOBAL = '__kxPrintingUnderTest';

const ENTRY = `
import {
  setDefaultPrintRuntimeServices, printShopInvoice, renderThermalEscPosBytes, resolveNativePaymentQrEnabled,
  resolveThermalPaperForDocument,
} from './printing';

/** Services for a page without the bill preview: every receipt is the canvas receipt. */
export function useCanvasReceipts(printers, document) {
  setDefaultPrintRuntimeServices({
    resolveDirectPrinterConfig: () => printers,
    resolveProfile: (kind) => ({ kind, ...(kind === 'receipt' ? printers.receipt : printers.label) }),
    isLabelDirectConfigured: () => false,
    isCardPrintEnabled: () => false,
    resolveNativePaymentQrEnabled: (orgSettings, config, job) => resolveNativePaymentQrEnabled(orgSettings, config, job.invoice),
    renderPreviewReceipt: async () => { throw new Error('No bill preview on this page'); },
    renderCanvasReceipt: (request) => renderThermalEscPosBytes({
      document: request.job.document, thermalPaper: request.paper, printerConfig: request.printerConfig,
      orgSettings: request.orgSettings, invoice: request.job.invoice,
    }),
    resetCaptureMount: () => undefined,
    printReceiptViaBrowser: async () => { throw new Error('No print dialog in this test'); },
    buildReceiptDocument: ({ paperSize }) => ({ ...document, layout: { ...document.layout, paper: paperSize } }),
    printInvoiceViaBrowser: async () => { throw new Error('No print dialog in this test'); },
    buildInvoicePdf: async () => { throw new Error('No bill preview on this page'); },
  });
}
export { printShopInvoice, resolveThermalPaperForDocument };
`;

export function bundlePrinting(): Promise<string> {
  return bundleForPage({ entry: ENTRY, resolveDir: WEB_DIR, globalName: PRINTING_GLOBAL, what: 'printing' });
}
