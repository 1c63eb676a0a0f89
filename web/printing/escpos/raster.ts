/**
 * The 1-bit receipt raster shared by both renderers: any {width, height, data} RGBA image, so
 * the same steps run on a canvas's pixels in the page and on plain arrays in tests.
 */
import { RASTER_ROW_MULTIPLE } from './paper';

export interface RasterImage {
  width: number;
  height: number;
  data: Uint8ClampedArray | Uint8Array;
}

/** Luma below this is ink. */
export const RECEIPT_BLACK_THRESHOLD = 235;
/** The logo is drawn lighter, so more of its greys become ink. */
export const LOGO_BLACK_THRESHOLD = 240;
/** Pixels more transparent than this count as paper. */
export const TRANSPARENT_ALPHA_LIMIT = 16;
export const BLANK_BLACK_SHARE = 0.0015;
export const SOLID_BLACK_SHARE = 0.92;

const LITTLE_ENDIAN = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
/** Opaque black and opaque white as one little-endian RGBA word. */
const BLACK_WORD = 0xff000000;
const WHITE_WORD = 0xffffffff;

/**
 * Turns every pixel pure black or pure white, opaque, in place. Luma is compared in whole
 * numbers (299 R + 587 G + 114 B against 1000 x threshold): in floating point a grey of 235
 * comes out a hair below 235 and would print as ink.
 */
export function convertImageDataToOneBit<T extends RasterImage>(image: T, threshold = RECEIPT_BLACK_THRESHOLD): T {
  const { data } = image;
  const limit = threshold * 1000;
  // A whole receipt is a few million pixels: read and write each as one 32-bit word where the
  // machine's byte order allows it (the same arithmetic, a quarter of the memory accesses).
  if (LITTLE_ENDIAN && data.byteOffset % 4 === 0 && data.length % 4 === 0) {
    const words = new Uint32Array(data.buffer, data.byteOffset, data.length / 4);
    for (let i = 0; i < words.length; i += 1) {
      const word = words[i]!;
      const ink = word >>> 24 >= TRANSPARENT_ALPHA_LIMIT && 299 * (word & 0xff) + 587 * ((word >>> 8) & 0xff) + 114 * ((word >>> 16) & 0xff) < limit;
      words[i] = ink ? BLACK_WORD : WHITE_WORD;
    }
    return image;
  }
  for (let i = 0; i + 3 < data.length; i += 4) {
    const alpha = data[i + 3]!;
    const ink = alpha >= TRANSPARENT_ALPHA_LIMIT && 299 * data[i]! + 587 * data[i + 1]! + 114 * data[i + 2]! < limit;
    const value = ink ? 0 : 255;
    data[i] = value;
    data[i + 1] = value;
    data[i + 2] = value;
    data[i + 3] = 255;
  }
  return image;
}

export interface RasterInk {
  counted: number;
  black: number;
  /** Black share of the counted pixels; 0 when none counted. */
  share: number;
  blank: boolean;
  solid: boolean;
}

/** How much of a converted raster is ink: blank below 0.15 %, solid from 92 %. */
export function measureRasterInk(image: RasterImage): RasterInk {
  const { data } = image;
  let counted = 0;
  let black = 0;
  for (let i = 0; i + 3 < data.length; i += 4) {
    if (data[i + 3]! < TRANSPARENT_ALPHA_LIMIT) continue;
    counted += 1;
    if (data[i] === 0) black += 1;
  }
  const share = counted === 0 ? 0 : black / counted;
  return { counted, black, share, blank: counted === 0 || share < BLANK_BLACK_SHARE, solid: counted > 0 && share >= SOLID_BLACK_SHARE };
}

/** The image with white rows added below up to the next multiple of 8 rows. */
export function padImageDataHeight(image: RasterImage, width = image.width, height = image.height): RasterImage {
  const padded = Math.max(RASTER_ROW_MULTIPLE, Math.ceil(height / RASTER_ROW_MULTIPLE) * RASTER_ROW_MULTIPLE);
  if (padded === height && image.width === width) return image;
  const data = new Uint8ClampedArray(width * padded * 4).fill(255);
  const rowBytes = Math.min(width, image.width) * 4;
  for (let y = 0; y < Math.min(height, image.height); y += 1) {
    data.set(image.data.subarray(y * image.width * 4, y * image.width * 4 + rowBytes), y * width * 4);
  }
  return { width, height: padded, data };
}

/** An opaque white image of the given size. */
export function blankRasterImage(width: number, height: number): RasterImage {
  return { width, height, data: new Uint8ClampedArray(width * height * 4).fill(255) };
}

export const PREVIEW_RASTER_BLANK_MESSAGE = 'Preview raster is blank — capture failed.';
export const PREVIEW_RASTER_SOLID_MESSAGE = 'Preview raster looks solid black — refresh and try browser print.';
export const CANVAS_RASTER_SOLID_MESSAGE = 'Thermal raster looks blank or solid black — check layout or use browser print.';

/** A captured preview must hold some ink and not be one black block. */
export function assertPreviewRasterInk(image: RasterImage): void {
  const ink = measureRasterInk(image);
  if (ink.blank) throw new Error(PREVIEW_RASTER_BLANK_MESSAGE);
  if (ink.solid) throw new Error(PREVIEW_RASTER_SOLID_MESSAGE);
}
