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

/** Packs a 1-bit image row by row, leftmost dot in bit 7, ink (red 0) as a set bit. */
export function packRasterRows(image: RasterImage): Uint8Array {
  const rowBytes = Math.ceil(image.width / 8);
  const out = new Uint8Array(rowBytes * image.height);
  for (let y = 0; y < image.height; y += 1) {
    for (let x = 0; x < image.width; x += 1) {
      if (image.data[(y * image.width + x) * 4] === 0) out[y * rowBytes + (x >> 3)]! |= 0x80 >> (x & 7);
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
