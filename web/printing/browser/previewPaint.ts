import { delay, twoFrames } from './frames';

/** Waits until a preview has painted: longer when it holds QR or barcode images, shorter when asked to be fast. */
export async function waitForPreviewPaint(element: Element, options: { fast?: boolean } = {}): Promise<void> {
  await twoFrames();
  const hasImages = element.querySelector('.invoice-upi svg, .invoice-barcode svg') !== null;
  const ms = hasImages ? (options.fast ? 150 : 350) : options.fast ? 80 : 200;
  await delay(ms);
}
