// The 80 mm receipt request the print runtime gets for a bill, as the counter hands it over.
import type { ShopInvoice } from '../../counter/invoice';
import type { ShopInvoiceTemplate } from '../../counter/settings';
import { buildReceiptDocument, DEFAULT_RECEIPT_PRINTER_CONFIG, type ReceiptPrintJob } from '../../printing';
import type { ThermalRenderRequest } from '../../printing/runtime/PrintRuntime';

export function receiptRequest80mm(
  invoice: ShopInvoice,
  template: ShopInvoiceTemplate,
  orgSettings: ThermalRenderRequest['orgSettings'],
): ThermalRenderRequest {
  const job: ReceiptPrintJob = {
    kind: 'receipt',
    document: buildReceiptDocument({ invoice, template, orgSettings }) as unknown as ReceiptPrintJob['document'],
    invoice,
    template,
    paperSize: '80mm',
    printMarginMm: 0,
  };
  return { job, paper: '80mm', printerConfig: { ...DEFAULT_RECEIPT_PRINTER_CONFIG, receiptPaperWidth: '80mm' }, orgSettings, nativeQr: false, hasBarcode: true };
}
