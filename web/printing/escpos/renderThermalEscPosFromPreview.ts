/**
 * The preview raster: the bill preview as the page shows it, captured at the printer's
 * resolution, fitted between the roll's gutters and reduced to 1 bit.
 */
import { encodeEscPosFromImageData } from './encodeRaster';
import { RASTER_ROW_MULTIPLE, thermalPreviewGutterDots, thermalPrintAreaDots, type ThermalPaper } from './paper';
import { assertPreviewRasterInk, convertImageDataToOneBit, padImageDataHeight, type RasterImage } from './raster';
import type { EscPosReceiptSettings } from './settings';

export const PRINTING_PAGE_CLASS = 'printing-shop-invoice';
export const NATIVE_QR_PAGE_CLASS = 'thermal-native-payment-qr';
const PAYMENT_QR_SELECTORS = ['.invoice-upi', '.invoice-irn-qr'];
const BARCODE_SELECTORS = ['.invoice-barcode'];

/** How the page captures and lays out the preview; the printing module supplies them. */
export interface PreviewCaptureTools {
  applyLayout(paperSize: string, printMarginMm: number | undefined): void;
  clearLayout(): void;
  capture(element: HTMLElement): Promise<HTMLCanvasElement>;
}

let defaultTools: PreviewCaptureTools | null = null;

export function setPreviewCaptureTools(tools: PreviewCaptureTools): void {
  defaultTools = tools;
}

export interface PreviewRasterRequest {
  element: HTMLElement;
  thermalPaper: ThermalPaper;
  paperSize: string;
  printMarginMm?: number;
  printerConfig: EscPosReceiptSettings | null | undefined;
  omitPaymentQrFromRaster?: boolean;
  omitBillBarcodeFromRaster?: boolean;
  tools?: PreviewCaptureTools;
}

function hideAll(root: HTMLElement, selectors: string[]): () => void {
  const restored: Array<() => void> = [];
  for (const element of root.querySelectorAll<HTMLElement>(selectors.join(','))) {
    const value = element.style.getPropertyValue('display');
    const priority = element.style.getPropertyPriority('display');
    element.style.setProperty('display', 'none', 'important');
    restored.push(() => {
      if (value) element.style.setProperty('display', value, priority);
      else element.style.removeProperty('display');
    });
  }
  return () => restored.forEach((restore) => restore());
}

/**
 * Fits a capture into the roll: gutters left and right, height scaled alike, white paper.
 * `rowMultiple` makes the paper a whole number of raster bands high (white below), so the
 * padding needs no second copy of the pixels.
 */
export function fitCaptureToRoll(capture: HTMLCanvasElement, width: number, rowMultiple = 1): RasterImage {
  const drawable = Math.max(1, width - 2 * thermalPreviewGutterDots);
  const scale = drawable / Math.max(1, capture.width);
  const height = Math.max(1, Math.round(capture.height * scale));
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = Math.ceil(height / rowMultiple) * rowMultiple;
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  if (!ctx) throw new Error('Could not create thermal canvas.');
  ctx.imageSmoothingEnabled = false;
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(0, 0, width, canvas.height);
  ctx.drawImage(capture, thermalPreviewGutterDots, 0, drawable, height);
  return ctx.getImageData(0, 0, width, canvas.height);
}

export async function renderThermalEscPosFromPreview(request: PreviewRasterRequest): Promise<Uint8Array> {
  const tools = request.tools ?? defaultTools;
  if (!tools) throw new Error('Preview capture is not available.');
  const { element, thermalPaper, paperSize, printMarginMm, printerConfig } = request;
  const omitQr = request.omitPaymentQrFromRaster === true;
  const omitBarcode = request.omitBillBarcodeFromRaster === true;
  const width = thermalPrintAreaDots(thermalPaper);
  const body = document.body;
  const restorers: Array<() => void> = [];
  let image: RasterImage;
  try {
    tools.applyLayout(paperSize, printMarginMm);
    body.classList.add(PRINTING_PAGE_CLASS);
    if (omitQr) {
      body.classList.add(NATIVE_QR_PAGE_CLASS);
      restorers.push(hideAll(element, PAYMENT_QR_SELECTORS));
    }
    if (omitBarcode) restorers.push(hideAll(element, BARCODE_SELECTORS));
    const capture = await tools.capture(element);
    const fitted = fitCaptureToRoll(capture, width, RASTER_ROW_MULTIPLE);
    image = padImageDataHeight(convertImageDataToOneBit(fitted), width, fitted.height);
  } finally {
    restorers.forEach((restore) => restore());
    body.classList.remove(PRINTING_PAGE_CLASS, NATIVE_QR_PAGE_CLASS);
    tools.clearLayout();
  }
  assertPreviewRasterInk(image);
  return encodeEscPosFromImageData(image, width, thermalPaper, printerConfig, { deferCut: omitQr || omitBarcode });
}
