import { SHOP_INVOICE_PREVIEW_ID } from '../document/paperLayout';
import { DEFAULT_RECEIPT_DPI } from '../document/paperLayout';
import { twoFrames } from './frames';

type Rasterizer = typeof import('html-to-image');

let loading: Promise<Rasterizer> | null = null;

/** The page-element rasteriser, loaded on first use; a failed load is tried again next time. */
export function loadRasterizer(): Promise<Rasterizer> {
  if (!loading) {
    loading = import('html-to-image').catch((error: unknown) => {
      loading = null;
      throw error;
    });
  }
  return loading;
}

let preloadStarted = false;

/** Starts loading the rasteriser once the page is idle, so the first receipt does not wait for it. */
export function preloadInvoicePreviewRaster(): void {
  if (preloadStarted || typeof window === 'undefined') return;
  preloadStarted = true;
  const start = () => void loadRasterizer().catch(() => undefined);
  if (typeof window.requestIdleCallback === 'function') window.requestIdleCallback(start, { timeout: 8000 });
  else setTimeout(start, 4000);
}

const MM_PER_INCH = 25.4;
const PX_PER_MM = 3.78;

function paperWidthMm(element: HTMLElement): number {
  const marked = Number(element.dataset.paperWidthMm);
  if (Number.isFinite(marked) && marked > 0) return marked;
  const px = element.getBoundingClientRect().width || element.offsetWidth;
  return Math.min(210, Math.max(58, px / PX_PER_MM));
}

function cloneForRaster(element: HTMLElement, widthMm: number): HTMLElement {
  const clone = element.cloneNode(true) as HTMLElement;
  clone.id = `${SHOP_INVOICE_PREVIEW_ID}-raster-clone`;
  clone.removeAttribute('data-receipt-preview-root');
  Object.assign(clone.style, {
    position: 'fixed',
    left: '0',
    top: '0',
    margin: '0',
    opacity: '1',
    visibility: 'visible',
    pointerEvents: 'none',
    zIndex: '2147483645',
    background: '#ffffff',
    color: '#000000',
    width: `${widthMm}mm`,
    maxWidth: `${widthMm}mm`,
    height: 'auto',
    overflow: 'visible',
    boxSizing: 'border-box',
    transform: 'none',
  });
  clone.style.setProperty('-webkit-font-smoothing', 'none');
  clone.style.setProperty('font-smooth', 'never');
  clone.style.setProperty('text-rendering', 'optimizeSpeed');
  document.body.appendChild(clone);
  return clone;
}

interface RasterPlan {
  target: HTMLElement;
  widthMm: number;
  pixelRatio: number;
  width: number;
  height: number;
  cleanup: () => void;
}

async function prepare(element: HTMLElement, dpi: number, skipClone: boolean): Promise<RasterPlan> {
  const widthMm = paperWidthMm(element);
  const target = skipClone ? element : cloneForRaster(element, widthMm);
  const cleanup = () => {
    if (target !== element) target.remove();
  };
  try {
    await twoFrames();
    if (typeof document !== 'undefined' && document.fonts?.ready) await document.fonts.ready;
    const width = Math.max(1, target.getBoundingClientRect().width || target.offsetWidth || 1);
    const targetPx = Math.max(1, Math.round((dpi / MM_PER_INCH) * widthMm));
    return {
      target,
      widthMm,
      pixelRatio: Math.max(1, targetPx / width),
      width,
      height: Math.max(1, target.scrollHeight),
      cleanup,
    };
  } catch (error) {
    cleanup();
    throw error;
  }
}

/** The preview drawn on a canvas at the printer's dots per inch. */
export async function rasterizeInvoicePreviewCanvas(
  element: HTMLElement,
  dpi: number = DEFAULT_RECEIPT_DPI,
  options: { skipClone?: boolean } = {},
): Promise<HTMLCanvasElement> {
  const rasterizer = await loadRasterizer();
  const plan = await prepare(element, dpi, options.skipClone === true);
  try {
    return await rasterizer.toCanvas(plan.target, {
      pixelRatio: plan.pixelRatio,
      backgroundColor: '#ffffff',
      width: plan.width,
      height: plan.height,
      cacheBust: false,
    });
  } finally {
    plan.cleanup();
  }
}

export interface InvoiceRaster {
  dataUrl: string;
  widthMm: number;
  heightPx: number;
  widthPx: number;
}

/** The preview as a PNG at the printer's dots per inch, with the paper width it stands for. */
export async function rasterizeInvoicePreview(
  element: HTMLElement,
  dpi: number = DEFAULT_RECEIPT_DPI,
  options: { skipClone?: boolean } = {},
): Promise<InvoiceRaster> {
  const rasterizer = await loadRasterizer();
  const plan = await prepare(element, dpi, options.skipClone === true);
  try {
    const dataUrl = await rasterizer.toPng(plan.target, {
      pixelRatio: plan.pixelRatio,
      backgroundColor: '#ffffff',
      width: plan.width,
      height: plan.height,
      cacheBust: false,
    });
    return {
      dataUrl,
      widthMm: plan.widthMm,
      heightPx: Math.round(plan.height * plan.pixelRatio),
      widthPx: Math.max(1, Math.round((plan.widthMm * dpi) / MM_PER_INCH)),
    };
  } finally {
    plan.cleanup();
  }
}

export function loadImageFromDataUrl(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error('Could not load the receipt image'));
    image.src = url;
  });
}
