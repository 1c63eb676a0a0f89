/** The canvas receipt as a complete ESC/POS stream, printer-drawn tail included. */
import type { ShopInvoice } from '@/counter/invoice';
import { drawCanvasReceipt } from './canvasReceipt';
import type { CanvasReceiptDocument } from './canvasReceiptDocument';
import { encodeEscPosFromImageData } from './encodeRaster';
import { thermalPrintAreaDots, type ThermalPaper } from './paper';
import { CANVAS_RASTER_SOLID_MESSAGE, convertImageDataToOneBit, measureRasterInk, padImageDataHeight } from './raster';
import { appendReceiptNativeEscPosTail, resolveNativePaymentQrEnabled } from './receiptQr';
import type { EscPosReceiptSettings } from './settings';

export interface CanvasReceiptRequest {
  document: CanvasReceiptDocument;
  thermalPaper: ThermalPaper;
  printerConfig: EscPosReceiptSettings | null | undefined;
  orgSettings: unknown;
  invoice?: ShopInvoice | null;
}

export async function renderThermalEscPosBytes({ document, thermalPaper, printerConfig, orgSettings, invoice }: CanvasReceiptRequest): Promise<Uint8Array> {
  const width = thermalPrintAreaDots(thermalPaper);
  const nativeQr = Boolean(invoice) && resolveNativePaymentQrEnabled(orgSettings, printerConfig, invoice);
  const hasBarcode = Boolean(document.barcode?.value?.trim());
  const drawn = await drawCanvasReceipt(document, { thermalPaper, nativeQr });
  const image = padImageDataHeight(convertImageDataToOneBit(drawn), width, drawn.height);
  if (measureRasterInk(image).solid) throw new Error(CANVAS_RASTER_SOLID_MESSAGE);
  const raster = encodeEscPosFromImageData(image, width, thermalPaper, printerConfig, { deferCut: nativeQr || hasBarcode });
  return appendReceiptNativeEscPosTail(raster, { document, invoice, paperSize: thermalPaper, printerConfig, nativePaymentQr: nativeQr });
}
