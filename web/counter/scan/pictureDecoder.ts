import {
  BarcodeFormat,
  BinaryBitmap,
  DecodeHintType,
  HybridBinarizer,
  MultiFormatReader,
  RGBLuminanceSource,
} from '@zxing/library';

/** The kinds of code a picture is searched for. */
export const PICTURE_BARCODE_FORMATS = [
  BarcodeFormat.EAN_13,
  BarcodeFormat.EAN_8,
  BarcodeFormat.CODE_128,
  BarcodeFormat.QR_CODE,
  BarcodeFormat.UPC_A,
] as const;

/** Pixels as a canvas gives them: RGBA, four bytes a pixel. */
export interface PicturePixels {
  data: Uint8ClampedArray | Uint8Array;
  width: number;
  height: number;
}

function luminance(pixels: PicturePixels): Uint8ClampedArray {
  const out = new Uint8ClampedArray(pixels.width * pixels.height);
  for (let i = 0, p = 0; i < out.length; i += 1, p += 4) {
    const alpha = pixels.data[p + 3]! / 255;
    // A transparent pixel reads as white paper.
    const gray = (pixels.data[p]! * 0.299 + pixels.data[p + 1]! * 0.587 + pixels.data[p + 2]! * 0.114) * alpha + 255 * (1 - alpha);
    out[i] = gray;
  }
  return out;
}

/** The first code found in the picture, or null when there is none (or it cannot be read). */
export function decodeBarcodePixels(pixels: PicturePixels): string | null {
  if (pixels.width <= 0 || pixels.height <= 0) return null;
  const reader = new MultiFormatReader();
  const hints = new Map<DecodeHintType, unknown>([
    [DecodeHintType.POSSIBLE_FORMATS, [...PICTURE_BARCODE_FORMATS]],
    [DecodeHintType.TRY_HARDER, true],
  ]);
  reader.setHints(hints);
  try {
    const source = new RGBLuminanceSource(luminance(pixels), pixels.width, pixels.height);
    const text = reader.decode(new BinaryBitmap(new HybridBinarizer(source))).getText().trim();
    return text === '' ? null : text;
  } catch {
    return null;
  } finally {
    reader.reset();
  }
}

/** Largest side a picture is decoded at: a phone photo is scaled down first, which is plenty for a code. */
const MAX_SIDE = 1600;

/** Decodes a chosen picture file in the page: drawn on a canvas, then searched. */
export async function decodeBarcodeFile(file: Blob): Promise<string | null> {
  let bitmap: ImageBitmap;
  try {
    bitmap = await createImageBitmap(file);
  } catch {
    return null;
  }
  try {
    const scale = Math.min(1, MAX_SIDE / Math.max(bitmap.width, bitmap.height));
    const width = Math.max(1, Math.round(bitmap.width * scale));
    const height = Math.max(1, Math.round(bitmap.height * scale));
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d');
    if (!context) return null;
    context.fillStyle = '#fff';
    context.fillRect(0, 0, width, height);
    context.drawImage(bitmap, 0, 0, width, height);
    return decodeBarcodePixels(context.getImageData(0, 0, width, height));
  } finally {
    bitmap.close();
  }
}
