import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import QRCode from 'qrcode';
import { describe, expect, it } from 'vitest';
import { decodeEscPos, rasterDot, rasterToPng, scanWithZbar } from './decodeEscPos.testkit';
import { encodeEscPosFromImageData, prependEscPosPaperSetup } from './encodeRaster';
import { columnsForPaper, thermalPrintAreaDots } from './paper';
import {
  assertPreviewRasterInk,
  blankRasterImage,
  convertImageDataToOneBit,
  padImageDataHeight,
  type RasterImage,
} from './raster';
import { appendNativeTailBytes, barcodeCommand, buildEscPosPaymentQrBytes, buildEscPosReceiptCutSuffix } from './tail';
import { buildEscPosTestReceipt, receiptRow } from './testReceipt';

const CUT = [29, 86, 1];
const PULSE = [27, 112, 0, 25, 250];

function image(width: number, height: number, rgba: [number, number, number, number] = [255, 255, 255, 255]): RasterImage {
  const data = new Uint8ClampedArray(width * height * 4);
  for (let i = 0; i < data.length; i += 4) data.set(rgba, i);
  return { width, height, data };
}

function paint(img: RasterImage, x: number, y: number, value = 0): void {
  const o = (y * img.width + x) * 4;
  img.data[o] = img.data[o + 1] = img.data[o + 2] = value;
  img.data[o + 3] = 255;
}

function indexOfSequence(bytes: Uint8Array, sequence: number[]): number {
  outer: for (let i = 0; i + sequence.length <= bytes.length; i += 1) {
    for (let k = 0; k < sequence.length; k += 1) if (bytes[i + k] !== sequence[k]) continue outer;
    return i;
  }
  return -1;
}

function countSequence(bytes: Uint8Array, sequence: number[]): number {
  let count = 0;
  for (let i = 0; i + sequence.length <= bytes.length; i += 1) {
    if (sequence.every((b, k) => bytes[i + k] === b)) count += 1;
  }
  return count;
}

describe('raster stream', () => {
  it('sends a 58 mm eight-row raster as exactly the 435 bytes of the receipt layout', () => {
    const img = image(384, 8);
    paint(img, 0, 0);
    paint(img, 9, 7);
    const bytes = encodeEscPosFromImageData(img, 384, '58mm', { autoCut: true, openCashDrawer: true });
    expect(bytes.length).toBe(435);
    const head = [29, 87, 128, 1, 29, 76, 0, 0, 27, 64, 28, 46, 27, 77, 0, 10, 13, 27, 97, 1, 29, 118, 48, 0, 48, 0, 8, 0];
    expect(Array.from(bytes.slice(0, head.length))).toEqual(head);
    const rows = bytes.slice(head.length, head.length + 384);
    expect(rows[0]).toBe(0x80);
    expect(rows[7 * 48 + 1]).toBe(0x40);
    expect(rows.reduce((n, b) => n + (b ? 1 : 0), 0)).toBe(2);
    expect(Array.from(bytes.slice(head.length + 384))).toEqual([
      27, 97, 0, 10, 13, 10, 13, 10, 13, 10, 13, 10, 13, ...CUT, 10, 13, ...PULSE,
    ]);
  });

  it('sets up an 80 mm roll as 560 dots, 70 bytes a row', () => {
    const bytes = encodeEscPosFromImageData(image(560, 8), 560, '80mm', {});
    expect(Array.from(bytes.slice(0, 4))).toEqual([29, 87, 48, 2]);
    const raster = decodeEscPos(bytes).rasters[0]!;
    expect([raster.widthBytes, raster.height]).toEqual([70, 8]);
    expect(Array.from(bytes.slice(raster.offset, raster.offset + 8))).toEqual([29, 118, 48, 0, 70, 0, 8, 0]);
  });

  it('pads 1,001 rows to 1,008 with white rows and sends H as 240, 3', () => {
    const img = image(384, 1001, [0, 0, 0, 255]);
    const padded = padImageDataHeight(img, 384, 1001);
    expect(padded.height).toBe(1008);
    const bytes = encodeEscPosFromImageData(padded, 384, '58mm', {});
    const raster = decodeEscPos(bytes).rasters[0]!;
    expect(Array.from(bytes.slice(raster.offset + 6, raster.offset + 8))).toEqual([240, 3]);
    expect(rasterDot(raster, 100, 1000)).toBe(true);
    for (let y = 1001; y < 1008; y += 1) expect(rasterDot(raster, 100, y)).toBe(false);
  });

  it.each([
    { name: 'cut and drawer', config: { autoCut: true, openCashDrawer: true }, deferCut: false, cut: true, pulse: true },
    { name: 'no auto-cut, drawer on', config: { autoCut: false, openCashDrawer: true }, deferCut: false, cut: false, pulse: true },
    { name: 'defaults', config: {}, deferCut: false, cut: true, pulse: false },
    { name: 'cut deferred to the tail', config: { autoCut: true, openCashDrawer: true }, deferCut: true, cut: false, pulse: false },
  ])('ends the raster part as the settings say: $name', ({ config, deferCut, cut, pulse }) => {
    const bytes = encodeEscPosFromImageData(image(384, 8), 384, '58mm', config, { deferCut });
    expect(indexOfSequence(bytes, CUT) >= 0).toBe(cut);
    expect(indexOfSequence(bytes, PULSE) >= 0).toBe(pulse);
    if (pulse) expect(Array.from(bytes.slice(-5))).toEqual(PULSE);
  });

  it('refuses an image of the wrong width or an unpadded height instead of sending a skewed raster', () => {
    expect(() => encodeEscPosFromImageData(image(380, 8), 384, '58mm', {})).toThrow(/380 dots wide/);
    expect(() => encodeEscPosFromImageData(image(384, 5), 384, '58mm', {})).toThrow(/multiple of 8/);
  });

  it('puts the paper set-up in front of any bytes', () => {
    expect(Array.from(prependEscPosPaperSetup(Uint8Array.of(27, 64), '58mm'))).toEqual([29, 87, 128, 1, 29, 76, 0, 0, 27, 64]);
    expect(Array.from(prependEscPosPaperSetup(new Uint8Array(), 'A4'))).toEqual([29, 87, 48, 2, 29, 76, 0, 0]);
  });
});

describe('1-bit conversion', () => {
  it.each([
    { name: 'grey 234 is ink', rgba: [234, 234, 234, 255], threshold: 235, black: true },
    { name: 'grey 235 is paper, although its luma in floating point is 234.99999999999997', rgba: [235, 235, 235, 255], threshold: 235, black: false },
    { name: 'logo grey 239 is ink', rgba: [239, 239, 239, 255], threshold: 240, black: true },
    { name: 'logo grey 240 is paper', rgba: [240, 240, 240, 255], threshold: 240, black: false },
    { name: 'black at alpha 10 is paper', rgba: [0, 0, 0, 10], threshold: 235, black: false },
    { name: 'black at alpha 16 is ink', rgba: [0, 0, 0, 16], threshold: 235, black: true },
    { name: 'pure red (luma 76) is ink', rgba: [255, 0, 0, 255], threshold: 235, black: true },
    { name: 'yellow (luma 226) is ink', rgba: [255, 255, 0, 255], threshold: 235, black: true },
    { name: 'light cyan (luma 238.6) is paper', rgba: [200, 255, 255, 255], threshold: 235, black: false },
  ] as const)('$name', ({ rgba, threshold, black }) => {
    const img = image(1, 1, [...rgba]);
    convertImageDataToOneBit(img, threshold);
    expect(Array.from(img.data)).toEqual(black ? [0, 0, 0, 255] : [255, 255, 255, 255]);
  });

  it('uses 235 when no threshold is given', () => {
    expect(Array.from(convertImageDataToOneBit(image(1, 1, [234, 234, 234, 255])).data)).toEqual([0, 0, 0, 255]);
  });
});

describe('preview raster checks', () => {
  function withBlackShare(share: number): RasterImage {
    const img = blankRasterImage(100, 100);
    for (let i = 0; i < Math.round(share * 10000); i += 1) paint(img, i % 100, Math.floor(i / 100));
    return img;
  }

  it.each([
    { share: 0, error: 'Preview raster is blank — capture failed.' },
    { share: 0.001, error: 'Preview raster is blank — capture failed.' },
    { share: 0.0015, error: null },
    { share: 0.5, error: null },
    { share: 0.9199, error: null },
    { share: 0.92, error: 'Preview raster looks solid black — refresh and try browser print.' },
    { share: 1, error: 'Preview raster looks solid black — refresh and try browser print.' },
  ])('black share $share', ({ share, error }) => {
    const check = () => assertPreviewRasterInk(withBlackShare(share));
    if (error) expect(check).toThrow(error);
    else expect(check).not.toThrow();
  });
});

function paymentQr(uri: string) {
  return { upi: { uri, vpa: 'sharma@okaxis', amountRupees: '100.00', label: null }, einvoice: null };
}

describe('native tail', () => {
  it.each([
    { paper: '58mm', moduleWidth: 3, height: 72, dots: 303 },
    { paper: '80mm', moduleWidth: 4, height: 96, dots: 404 },
  ])('prints the 12-digit bill barcode in Code 128 set C within the $paper roll', ({ paper, moduleWidth, height, dots }) => {
    const raster = encodeEscPosFromImageData(image(thermalPrintAreaDots(paper), 8), thermalPrintAreaDots(paper), paper, { autoCut: true }, { deferCut: true });
    const bytes = appendNativeTailBytes(raster, {
      barcode: { value: '102526000018', displayNumber: 'INV/25-26/000018' },
      billNumber: 'INV/25-26/000018',
      paperSize: paper,
      printerConfig: { autoCut: true },
    });
    expect(indexOfSequence(bytes, [29, 104, height, 29, 119, moduleWidth, 29, 72, 2, 29, 107, 73, 8, 123, 67, 10, 25, 26, 0, 0, 18])).toBeGreaterThan(0);
    const decoded = decodeEscPos(bytes);
    const [barcode] = decoded.barcodes;
    expect(barcode).toMatchObject({ codeSet: 'C', value: '102526000018', widthDots: dots });
    expect(barcode!.widthDots).toBeLessThanOrEqual(thermalPrintAreaDots(paper));
    const texts = decoded.lines.map((l) => l.text.trim());
    expect(texts).toContain('-'.repeat(columnsForPaper(paper)));
    expect(texts).toContain('INV/25-26/000018');
    expect(texts).toContain('Scan for bill reference');
    expect(decoded.cuts).toHaveLength(1);
    expect(Array.from(bytes.slice(-5))).toEqual([...CUT, 10, 13]);
  });

  it.each([
    { value: 'A-17', bytes: [29, 107, 73, 6, 123, 66, 65, 45, 49, 55] },
    { value: '12345', bytes: [29, 107, 73, 7, 123, 66, 49, 50, 51, 52, 53] },
    { value: '8901234567897', bytes: [29, 107, 2, 56, 57, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 55, 0] },
    { value: '890123456789X', bytes: [29, 107, 73, 15, 123, 66, 56, 57, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 88] },
  ])('sends barcode $value as set B or EAN-13 where set C does not fit', ({ value, bytes }) => {
    expect(barcodeCommand(value)).toEqual(bytes);
  });

  it.each([
    { paper: '58mm', upi: { size: 5, errorCorrection: 'M' }, einvoice: { size: 4, errorCorrection: 'L' } },
    { paper: '80mm', upi: { size: 7, errorCorrection: 'H' }, einvoice: { size: 6, errorCorrection: 'L' } },
  ])('prints the UPI QR before the e-invoice QR and cuts once on $paper', ({ paper, upi, einvoice }) => {
    const uri = 'upi://pay?pa=sharma%40okaxis&pn=Sharma%20Stores&am=100.00&cu=INR&tn=INV%2F25-26%2F000018';
    const bytes = appendNativeTailBytes(new Uint8Array(), {
      barcode: { value: '102526000018' },
      billNumber: 'INV/25-26/000018',
      paperSize: paper,
      printerConfig: { autoCut: true, openCashDrawer: true },
      paymentQr: { upi: { uri, vpa: 'sharma@okaxis', amountRupees: '100.00' }, einvoice: { value: 'signed-qr-text', irn: 'a'.repeat(64) } },
    });
    const decoded = decodeEscPos(bytes);
    expect(decoded.qrCodes).toEqual([
      { kind: 'qr', model: 2, ...upi, data: uri },
      { kind: 'qr', model: 2, ...einvoice, data: 'signed-qr-text' },
    ]);
    expect(decoded.cuts).toHaveLength(1);
    expect(decoded.pulses).toHaveLength(1);
    const lines = decoded.lines.map((l) => ({ text: l.text.trim(), bold: l.bold }));
    expect(lines).toContainEqual({ text: 'Pay via this', bold: true });
    expect(lines).toContainEqual({ text: 'sharma@okaxis', bold: false });
    expect(lines).toContainEqual({ text: 'Rs.100.00', bold: false });
    expect(lines).toContainEqual({ text: 'GST e-Invoice', bold: false });
    expect(lines).toContainEqual({ text: 'a'.repeat(columnsForPaper(paper)), bold: false });
    // text lines are centred by leading spaces, never wider than the roll
    for (const line of decoded.lines) expect(line.text.length).toBeLessThanOrEqual(columnsForPaper(paper));
    expect(Array.from(bytes.slice(-5))).toEqual(PULSE);
  });

  it('stores a link of more than 252 bytes with a high length byte', () => {
    const uri = `upi://pay?pa=sharma%40okaxis&tn=${'x'.repeat(260)}`;
    const bytes = buildEscPosPaymentQrBytes(paymentQr(uri), '80mm', {});
    const at = indexOfSequence(bytes, [49, 80, 48]) - 5;
    expect(Array.from(bytes.slice(at, at + 3))).toEqual([29, 40, 107]);
    expect(bytes[at + 3]! + 256 * bytes[at + 4]!).toBe(uri.length + 3);
    expect(bytes[at + 4]).toBeGreaterThan(0);
    expect(decodeEscPos(bytes).qrCodes[0]!.data).toBe(uri);
  });

  it('leaves the cut and pulse to the settings, or out when deferred', () => {
    expect(Array.from(buildEscPosReceiptCutSuffix({}))).toEqual([...CUT, 10, 13]);
    expect(Array.from(buildEscPosReceiptCutSuffix({ autoCut: false, openCashDrawer: true }))).toEqual(PULSE);
    const deferred = buildEscPosPaymentQrBytes(paymentQr('upi://pay?pa=a@b'), '58mm', { openCashDrawer: true }, true);
    expect(countSequence(deferred, CUT) + countSequence(deferred, PULSE)).toBe(0);
  });

  it('prints nothing after the raster when there is neither a barcode nor a native QR', () => {
    const raster = Uint8Array.of(1, 2, 3);
    expect(Array.from(appendNativeTailBytes(raster, { barcode: { value: '  ' }, paperSize: '80mm', printerConfig: {} }))).toEqual([1, 2, 3]);
  });
});

describe('test receipt', () => {
  it('lays out the 58 mm test receipt in 32 columns', () => {
    const bytes = buildEscPosTestReceipt('58mm', 'Sharma Stores');
    expect(Array.from(bytes.slice(0, 10))).toEqual([29, 87, 128, 1, 29, 76, 0, 0, 27, 64]);
    const lines = decodeEscPos(bytes).lines.filter((l) => l.text !== '');
    expect(lines.map(({ text, bold, align }) => ({ text, bold, align }))).toEqual([
      { text: 'Sharma Stores', bold: true, align: 1 },
      { text: 'TEST RECEIPT', bold: false, align: 1 },
      { text: '-'.repeat(32), bold: false, align: 0 },
      { text: `Item A${' '.repeat(18)}Rs.10.00`, bold: false, align: 0 },
      { text: `Item B${' '.repeat(18)}Rs.25.00`, bold: false, align: 0 },
      { text: '-'.repeat(32), bold: false, align: 0 },
      { text: `TOTAL${' '.repeat(19)}Rs.35.00`, bold: true, align: 0 },
    ]);
    expect(decodeEscPos(bytes).cuts).toHaveLength(1);
  });

  it('uses 48 columns on 80 mm and the fallback name for a blank shop', () => {
    const lines = decodeEscPos(buildEscPosTestReceipt('80mm', ' \u20b9 ')).lines.filter((l) => l.text !== '');
    expect(lines[0]!.text).toBe('Dravelle Shop');
    expect(lines[3]!.text).toHaveLength(48);
  });

  it.each([
    { left: 'Item A', right: 'Rs.10.00', width: 32, row: `Item A${' '.repeat(18)}Rs.10.00` },
    { left: 'Exactly', right: 'Fits', width: 11, row: 'ExactlyFits' },
    { left: 'A very long item name', right: 'Rs.10.00', width: 16, row: 'A very  Rs.10.00' },
    { left: 'Long', right: 'Rs.1,00,000.00', width: 10, row: 'L Rs.1,00,' },
    { left: 'Ça\u0301fé ₹', right: 'Rs.5', width: 12, row: 'Cafe    Rs.5' },
  ])('receiptRow($left, $right, $width)', ({ left, right, width, row }) => {
    expect(receiptRow(left, right, width)).toBe(row);
  });
});

describe('decoded raster as an image', () => {
  it('carries a QR code dot for dot, so a scanner reads it back from the PNG', async () => {
    const link = 'upi://pay?pa=sharma%40okaxis&pn=Sharma%20Stores&am=100.00&cu=INR&tn=INV%2F25-26%2F000018';
    const qr = QRCode.create(link, { errorCorrectionLevel: 'M' });
    const cell = 6;
    const size = qr.modules.size;
    const img = blankRasterImage(384, (size + 8) * cell);
    const left = Math.floor((384 - size * cell) / 2);
    for (let y = 0; y < size; y += 1) {
      for (let x = 0; x < size; x += 1) {
        if (!qr.modules.get(x, y)) continue;
        for (let dy = 0; dy < cell; dy += 1) for (let dx = 0; dx < cell; dx += 1) paint(img, left + x * cell + dx, (y + 4) * cell + dy, 40);
      }
    }
    const padded = padImageDataHeight(convertImageDataToOneBit(img));
    const decoded = decodeEscPos(encodeEscPosFromImageData(padded, 384, '58mm', {}));
    const dir = mkdtempSync(path.join(tmpdir(), 'kx-raster-'));
    const file = path.join(dir, 'qr.png');
    writeFileSync(file, rasterToPng(decoded.rasters[0]!));
    expect(await scanWithZbar(file)).toEqual([link]);
  });
});
