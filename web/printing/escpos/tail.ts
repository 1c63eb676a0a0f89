/**
 * Printer-drawn parts after the raster: the bill barcode, the payment and e-invoice QR codes,
 * the cut and the drawer pulse.
 */
import { asciiSafe } from './asciiSafe';
import { EscPosBuilder, centredText, concatBytes } from './byteBuilder';
import { DEFAULT_UPI_QR_LABEL } from '@/counter/settings';
import { columnsForPaper, receiptBarcodeOptions, type ThermalPaper } from './paper';
import { cutEnabled, drawerEnabled, type EscPosReceiptSettings } from './settings';

export type QrErrorCorrection = 'L' | 'M' | 'Q' | 'H';
const QR_ERROR_CORRECTION_BYTE: Record<QrErrorCorrection, number> = { L: 48, M: 49, Q: 50, H: 51 };

/** Cell size and error correction of the two QR codes on each roll. */
export const RECEIPT_QR_STYLE = {
  upi: { '58mm': { size: 5, errorCorrection: 'M' }, '80mm': { size: 7, errorCorrection: 'H' } },
  einvoice: { '58mm': { size: 4, errorCorrection: 'L' }, '80mm': { size: 6, errorCorrection: 'L' } },
} as const satisfies Record<string, Record<ThermalPaper, { size: number; errorCorrection: QrErrorCorrection }>>;

function rollOf(paper: string | null | undefined): ThermalPaper {
  return paper === '58mm' ? '58mm' : '80mm';
}

/** GS ( k, model 2: the printer draws the QR code of `data` (ISO 8859-1). */
export function appendQrCode(out: EscPosBuilder, data: string, size: number, errorCorrection: QrErrorCorrection): EscPosBuilder {
  const stored = data.length + 3;
  return out
    .align('center')
    .bytes(29, 40, 107, 4, 0, 49, 65, 50, 0)
    .bytes(29, 40, 107, 3, 0, 49, 67, size)
    .bytes(29, 40, 107, 3, 0, 49, 69, QR_ERROR_CORRECTION_BYTE[errorCorrection])
    .bytes(29, 40, 107, stored & 0xff, (stored >> 8) & 0xff, 49, 80, 48)
    .latin1(data)
    .bytes(29, 40, 107, 3, 0, 49, 81, 48)
    .align('left')
    .lineEnd();
}

const ALL_DIGITS = /^[0-9]+$/;

/**
 * GS k for a bill barcode. Thirteen digits print as EAN-13. An even run of digits goes as
 * Code 128 set C, two digits a symbol: twelve digits in set B would be 167 modules, wider
 * than either roll at the printer's module width, while set C needs 101. Anything else goes
 * as set B.
 */
export function barcodeCommand(value: string): number[] {
  if (value.length === 13 && ALL_DIGITS.test(value)) {
    return [29, 107, 2, ...Array.from(value, (c) => c.charCodeAt(0)), 0];
  }
  if (value.length % 2 === 0 && ALL_DIGITS.test(value)) {
    const pairs: number[] = [];
    for (let i = 0; i < value.length; i += 2) pairs.push(Number(value.slice(i, i + 2)));
    return [29, 107, 73, 2 + pairs.length, 123, 67, ...pairs];
  }
  const data = Array.from(`{B${value}`, (c) => c.charCodeAt(0) & 0xff);
  return [29, 107, 73, data.length, ...data];
}

export interface TailBarcode {
  value: string;
  displayNumber?: string | null;
}

function appendBarcodePart(out: EscPosBuilder, barcode: TailBarcode, billNumber: string, paper: ThermalPaper): void {
  const columns = columnsForPaper(paper);
  const value = barcode.value.trim();
  const { height, moduleWidth } = receiptBarcodeOptions(paper);
  out.emptyLine().codePage437().line('-'.repeat(columns)).align('center');
  out.bytes(29, 104, height, 29, 119, moduleWidth + 1, 29, 72, 2).bytes(...barcodeCommand(value));
  out.align('left');
  const number = asciiSafe(billNumber, columns);
  if (number && number !== value) out.line(centredText(number, columns));
  out.line(centredText('Scan for bill reference', columns)).emptyLine();
}

/** What the printer-drawn QR part shows. */
export interface EscPosPaymentQrContent {
  upi?: { uri: string; vpa?: string | null; amountRupees: string; label?: string | null } | null;
  einvoice?: { value: string; irn?: string | null } | null;
}

/** The QR part with the given content: UPI first, then the e-invoice, then cut and drawer. */
export function buildEscPosPaymentQrBytes(
  content: EscPosPaymentQrContent,
  paperSize: string | null | undefined,
  printerConfig: EscPosReceiptSettings | null | undefined,
  deferCut = false,
): Uint8Array {
  const paper = rollOf(paperSize);
  const columns = columnsForPaper(paper);
  const out = new EscPosBuilder().emptyLine();
  let textStarted = false;
  const startText = (): void => {
    if (!textStarted) out.codePage437();
    textStarted = true;
  };
  const centred = (text: string): void => {
    const safe = asciiSafe(text, columns);
    if (safe) out.line(centredText(safe, columns));
  };
  const upi = content.upi;
  if (upi && upi.uri) {
    startText();
    out.line('-'.repeat(columns));
    const caption = asciiSafe(upi.label ?? DEFAULT_UPI_QR_LABEL, columns);
    if (caption) out.bold(true).line(centredText(caption, columns)).bold(false);
    const style = RECEIPT_QR_STYLE.upi[paper];
    appendQrCode(out, upi.uri, style.size, style.errorCorrection);
    if (upi.vpa) centred(upi.vpa);
    centred(`Rs.${upi.amountRupees}`);
  }
  const einvoice = content.einvoice;
  if (einvoice && einvoice.value) {
    startText();
    out.line('-'.repeat(columns));
    centred('GST e-Invoice');
    const style = RECEIPT_QR_STYLE.einvoice[paper];
    appendQrCode(out, einvoice.value, style.size, style.errorCorrection);
    if (einvoice.irn) centred(einvoice.irn.slice(0, columns));
  }
  out.align('left').emptyLine();
  if (!deferCut) {
    if (cutEnabled(printerConfig)) out.partialCut().lineEnd();
    if (drawerEnabled(printerConfig)) out.drawerPulse();
  }
  return out.build();
}

/** The cut and drawer pulse alone, after a tail that printed no QR code. */
export function buildEscPosReceiptCutSuffix(printerConfig: EscPosReceiptSettings | null | undefined): Uint8Array {
  const out = new EscPosBuilder();
  if (cutEnabled(printerConfig)) out.partialCut().lineEnd();
  if (drawerEnabled(printerConfig)) out.drawerPulse();
  return out.build();
}

export interface NativeTailInput {
  barcode?: TailBarcode | null;
  billNumber?: string | null;
  paperSize: string | null | undefined;
  printerConfig: EscPosReceiptSettings | null | undefined;
  /** Present when the payment QR is printed by the printer. */
  paymentQr?: EscPosPaymentQrContent | null;
}

/**
 * The raster stream followed by the bill barcode and, when printed natively, the QR part;
 * the raster's cut must have been deferred when anything follows.
 */
export function appendNativeTailBytes(rasterBytes: Uint8Array, input: NativeTailInput): Uint8Array {
  const paper = rollOf(input.paperSize);
  const out = new EscPosBuilder();
  const barcode = input.barcode && input.barcode.value.trim() ? input.barcode : null;
  if (barcode) appendBarcodePart(out, barcode, input.billNumber ?? barcode.displayNumber ?? '', paper);
  if (input.paymentQr) {
    out.append(buildEscPosPaymentQrBytes(input.paymentQr, paper, input.printerConfig));
  } else if (barcode) {
    out.append(buildEscPosReceiptCutSuffix(input.printerConfig));
  }
  return concatBytes(rasterBytes, out.build());
}
