/**
 * The raster part of a receipt stream: paper set-up, one GS v 0 image, feed, cut and drawer.
 */
import { EscPosBuilder, concatBytes } from './byteBuilder';
import { RASTER_ROW_MULTIPLE, thermalPrintAreaDots, type ThermalPaper } from './paper';
import type { RasterImage } from './raster';
import { cutEnabled, drawerEnabled, type EscPosReceiptSettings } from './settings';

/** GS W (the roll's print-area width) and GS L 0 0 ahead of the stream. */
export function prependEscPosPaperSetup(bytes: Uint8Array, thermalPaper: ThermalPaper | string): Uint8Array {
  const setup = new EscPosBuilder().printAreaWidth(thermalPrintAreaDots(thermalPaper)).leftMarginZero().build();
  return concatBytes(setup, bytes);
}

const LITTLE_ENDIAN = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;

/** Packs a 1-bit image row by row, leftmost dot in bit 7, ink (red 0) as a set bit. */
export function packRasterRows(image: RasterImage): Uint8Array {
  const { width, height, data } = image;
  const rowBytes = Math.ceil(width / 8);
  const out = new Uint8Array(rowBytes * height);
  // A receipt is a few million pixels: read each as one 32-bit word where the byte order allows
  // it (red is its low byte) and write each packed byte once.
  const words =
    LITTLE_ENDIAN && data.byteOffset % 4 === 0 && data.length >= width * height * 4
      ? new Uint32Array(data.buffer, data.byteOffset, width * height)
      : null;
  for (let y = 0; y < height; y += 1) {
    const row = y * width;
    const outRow = y * rowBytes;
    for (let x = 0; x < width; x += 8) {
      const end = Math.min(8, width - x);
      let byte = 0;
      for (let bit = 0; bit < end; bit += 1) {
        const red = words ? words[row + x + bit]! & 0xff : data[(row + x + bit) * 4]!;
        if (red === 0) byte |= 0x80 >> bit;
      }
      out[outRow + (x >> 3)] = byte;
    }
  }
  return out;
}

export interface EncodeOptions {
  /** The tail that follows cuts instead. */
  deferCut?: boolean;
}

/**
 * The stream of an already converted and padded image. Nothing is resized or dithered: the
 * image must be exactly `widthDots` wide and a multiple of 8 rows high.
 */
export function encodeEscPosFromImageData(
  image: RasterImage,
  widthDots: number,
  thermalPaper: ThermalPaper | string,
  printerConfig: EscPosReceiptSettings | null | undefined,
  { deferCut = false }: EncodeOptions = {},
): Uint8Array {
  if (image.width !== widthDots) throw new Error(`Receipt raster is ${image.width} dots wide, expected ${widthDots}.`);
  if (image.height <= 0 || image.height % RASTER_ROW_MULTIPLE !== 0) {
    throw new Error(`Receipt raster height ${image.height} is not a multiple of ${RASTER_ROW_MULTIPLE}.`);
  }
  const rowBytes = widthDots / 8;
  const out = new EscPosBuilder()
    .initialise()
    .singleByteFontA()
    .lineEnd()
    .align('center')
    .bytes(29, 118, 48, 0, rowBytes & 0xff, rowBytes >> 8, image.height & 0xff, image.height >> 8)
    .append(packRasterRows(image))
    .align('left')
    .lineEnd()
    .emptyLine()
    .emptyLine();
  if (!deferCut) {
    if (cutEnabled(printerConfig)) out.partialCut().lineEnd();
    if (drawerEnabled(printerConfig)) out.drawerPulse();
  }
  return prependEscPosPaperSetup(out.build(), thermalPaper);
}
