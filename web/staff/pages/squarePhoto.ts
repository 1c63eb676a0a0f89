/** A chosen photo as its centred square, at most 320 × 320, as a JPEG data URL at quality 0.75. */
export const STAFF_PHOTO_MAX_PX = 320;

export async function squarePhotoDataUrl(file: Blob): Promise<string> {
  const bitmap = await createImageBitmap(file);
  const side = Math.min(bitmap.width, bitmap.height);
  if (side <= 0) throw new Error('empty image');
  const out = Math.min(STAFF_PHOTO_MAX_PX, side);
  const canvas = document.createElement('canvas');
  canvas.width = out;
  canvas.height = out;
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error('no canvas');
  ctx.drawImage(bitmap, (bitmap.width - side) / 2, (bitmap.height - side) / 2, side, side, 0, 0, out, out);
  bitmap.close();
  return canvas.toDataURL('image/jpeg', 0.75);
}
