import { SHOP_INVOICE_PREVIEW_ID } from '../document/paperLayout';
import { DEFAULT_RECEIPT_DPI } from '../document/paperLayout';
import { twoFrames } from './frames';
import { buildPreviewSvg, CaptureNeedsRasterizer, drawPreviewSvg, type SvgCaptureOptions } from './svgCapture';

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

/**
 * The style properties a printed bill depends on. The rasteriser copies each element's computed
 * style onto its copy inside an SVG image; copying every property (some 400 per element) is most
 * of a capture's time, and none of the rest changes how a bill looks: the 1-bit rasters of the
 * four papers come out identical with this list, in WebKit and in Chromium.
 */
export const RASTER_STYLE_PROPERTIES: readonly string[] = [
  'display', 'position', 'top', 'right', 'bottom', 'left', 'z-index', 'float', 'clear', 'box-sizing',
  'width', 'height', 'min-width', 'min-height', 'max-width', 'max-height',
  'margin-top', 'margin-right', 'margin-bottom', 'margin-left',
  'padding-top', 'padding-right', 'padding-bottom', 'padding-left',
  'border-top-width', 'border-right-width', 'border-bottom-width', 'border-left-width',
  'border-top-style', 'border-right-style', 'border-bottom-style', 'border-left-style',
  'border-top-color', 'border-right-color', 'border-bottom-color', 'border-left-color',
  'border-top-left-radius', 'border-top-right-radius', 'border-bottom-right-radius', 'border-bottom-left-radius',
  'border-collapse', 'border-spacing', 'table-layout', 'caption-side', 'vertical-align',
  'overflow-x', 'overflow-y', 'visibility', 'opacity', 'color', 'background-color', 'content',
  'font-family', 'font-size', 'font-weight', 'font-style', 'font-variant-numeric', 'line-height',
  'letter-spacing', 'word-spacing', 'text-align', 'text-transform', 'text-decoration-line', 'text-indent',
  'white-space', 'word-break', 'overflow-wrap', 'text-overflow',
  'flex-direction', 'flex-wrap', 'flex-grow', 'flex-shrink', 'flex-basis',
  'justify-content', 'align-items', 'align-content', 'align-self', 'row-gap', 'column-gap',
  'grid-template-columns', 'grid-template-rows', 'grid-column-start', 'grid-column-end',
  'grid-row-start', 'grid-row-end', 'grid-auto-flow',
  'object-fit', 'filter', 'image-rendering', 'shape-rendering', 'fill', 'stroke', 'list-style-type',
  'transform', 'transform-origin',
];

/**
 * Runs a capture with computed styles whose `cssText` reads empty. WebKit writes out every
 * property there, and the rasteriser then copies that whole text instead of the list above
 * (three times the work, a 3.5 MB image); everything else about the styles reads as usual.
 */
async function withListedComputedStyles<T>(run: () => Promise<T>): Promise<T> {
  const original = window.getComputedStyle;
  window.getComputedStyle = function listed(element: Element, pseudo?: string | null) {
    const style = original.call(window, element, pseudo);
    return new Proxy(style, {
      get(target, key) {
        if (key === 'cssText') return '';
        const value: unknown = Reflect.get(target, key, target);
        return typeof value === 'function' ? (value as (...args: unknown[]) => unknown).bind(target) : value;
      },
    });
  };
  try {
    return await run();
  } finally {
    window.getComputedStyle = original;
  }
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
    // A fresh copy lays out and paints over the next frames; a preview already on the page
    // (the capture mount waited for its paint) is read as it is.
    if (!skipClone) await twoFrames();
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

const sheetIds = new WeakMap<CSSStyleSheet, number>();
let nextSheetId = 0;

interface PageStyleScan {
  signature: string;
  /** Web fonts (or imported or foreign style sheets, which the rasteriser reads for them). */
  webFonts: boolean;
  /** A rule that may give `::before` / `::after` elements content. */
  pseudoContent: boolean;
}

let styleScan: PageStyleScan | null = null;

const CSS_URL = /url\((['"]?)([^'"]+?)\1\)/;
const PSEUDO_SELECTOR = /:(?:before|after)\b/i;

function rulesOf(holder: { cssRules: CSSRuleList }): CSSRule[] {
  return Array.from(holder.cssRules);
}

function givesPseudoContent(rule: CSSRule): boolean {
  if (rule instanceof CSSStyleRule && PSEUDO_SELECTOR.test(rule.selectorText) && rule.style.getPropertyValue('content') !== '') return true;
  if ('cssRules' in rule && rule.cssRules instanceof CSSRuleList) return rulesOf(rule as unknown as { cssRules: CSSRuleList }).some(givesPseudoContent);
  return false;
}

/**
 * What the page's style sheets ask of a capture: web fonts to carry inside the image, and
 * whether any rule can give pseudo elements content (each element is then checked). The answer
 * is kept until a style sheet comes, goes or changes its number of rules: reading every rule of
 * the page for each receipt found neither on the application's own pages, which use the
 * system's fonts.
 */
function scanPageStyles(): Omit<PageStyleScan, 'signature'> {
  const sheets = Array.from(document.styleSheets);
  let signature = '';
  for (const sheet of sheets) {
    let count: number;
    try {
      count = sheet.cssRules.length;
    } catch {
      // A foreign style sheet cannot be read here: assume the worst.
      return { webFonts: true, pseudoContent: true };
    }
    let id = sheetIds.get(sheet);
    if (id === undefined) {
      id = nextSheetId;
      nextSheetId += 1;
      sheetIds.set(sheet, id);
    }
    signature += `${id}:${count};`;
  }
  if (styleScan?.signature === signature) return styleScan;
  const rules = sheets.flatMap((sheet) => rulesOf(sheet));
  const webFonts = rules.some(
    (rule) =>
      rule.type === CSSRule.IMPORT_RULE ||
      (rule.type === CSSRule.FONT_FACE_RULE && CSS_URL.test((rule as CSSFontFaceRule).style.getPropertyValue('src'))),
  );
  const pseudoContent = webFonts || rules.some(givesPseudoContent);
  styleScan = { signature, webFonts, pseudoContent };
  return styleScan;
}

function rasterOptions(plan: RasterPlan) {
  return {
    pixelRatio: plan.pixelRatio,
    backgroundColor: '#ffffff',
    width: plan.width,
    height: plan.height,
    cacheBust: false,
    includeStyleProperties: [...RASTER_STYLE_PROPERTIES],
  };
}

/**
 * The capture itself: the preview's own one-pass copy when it can make it, else the rasteriser's
 * (the same image, built more slowly), for previews holding content only the rasteriser copies.
 */
async function capturePlan(plan: RasterPlan, viaLibrary: boolean): Promise<HTMLCanvasElement> {
  const library = async () => {
    const rasterizer = await loadRasterizer();
    return withListedComputedStyles(() => rasterizer.toCanvas(plan.target, rasterOptions(plan)));
  };
  if (viaLibrary) return library();
  const page = scanPageStyles();
  const options: SvgCaptureOptions = {
    pixelRatio: plan.pixelRatio,
    width: plan.width,
    height: plan.height,
    backgroundColor: '#ffffff',
    styleProperties: RASTER_STYLE_PROPERTIES,
    pseudoContent: page.pseudoContent,
  };
  let url: string;
  try {
    url = await buildPreviewSvg(plan.target, options, async () =>
      page.webFonts ? (await loadRasterizer()).getFontEmbedCSS(plan.target, rasterOptions(plan)) : '',
    );
  } catch (error) {
    if (!(error instanceof CaptureNeedsRasterizer)) throw error;
    return library();
  }
  return drawPreviewSvg(url, options);
}

export interface RasterizeOptions {
  /** Read the element where it is instead of a fresh copy fixed at the top of the page. */
  skipClone?: boolean;
  /** Draw through the page-element rasteriser itself: the image the one-pass copy is held to. */
  viaLibrary?: boolean;
}

/** The preview drawn on a canvas at the printer's dots per inch. */
export async function rasterizeInvoicePreviewCanvas(
  element: HTMLElement,
  dpi: number = DEFAULT_RECEIPT_DPI,
  options: RasterizeOptions = {},
): Promise<HTMLCanvasElement> {
  const plan = await prepare(element, dpi, options.skipClone === true);
  try {
    return await capturePlan(plan, options.viaLibrary === true);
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
  options: RasterizeOptions = {},
): Promise<InvoiceRaster> {
  const plan = await prepare(element, dpi, options.skipClone === true);
  try {
    const dataUrl = (await capturePlan(plan, options.viaLibrary === true)).toDataURL();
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
