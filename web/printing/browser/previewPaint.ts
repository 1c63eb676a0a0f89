import { delay, twoFrames } from './frames';

/** Resolves when every picture inside has loaded or failed (a failed logo is left out, not waited for). */
function imagesSettled(element: Element): Promise<void> {
  const pending = Array.from(element.querySelectorAll('img')).filter((image) => !image.complete);
  const settled = (image: HTMLImageElement) =>
    new Promise<void>((resolve) => {
      image.addEventListener('load', () => resolve(), { once: true });
      image.addEventListener('error', () => resolve(), { once: true });
    });
  return Promise.all(pending.map(settled)).then(() => undefined);
}

/**
 * Waits for a preview's pictures: the bill's QR codes and barcode are drawn inline, so only
 * pictures that are still loading (the shop's logo) are waited for, at most 350 ms when the
 * preview holds QR or barcode images, else 200 ms (150 / 80 ms when asked to be fast).
 */
export async function waitForPreviewPictures(element: Element, options: { fast?: boolean } = {}): Promise<void> {
  const hasImages = element.querySelector('.invoice-upi svg, .invoice-barcode svg') !== null;
  const ms = hasImages ? (options.fast ? 150 : 350) : options.fast ? 80 : 200;
  await Promise.race([imagesSettled(element), delay(ms)]);
}

/**
 * Waits until a preview has painted: two animation frames, then its pictures. A fixed pause
 * here cost each receipt a third of a second for nothing.
 */
export async function waitForPreviewPaint(element: Element, options: { fast?: boolean } = {}): Promise<void> {
  await twoFrames();
  await waitForPreviewPictures(element, options);
}
