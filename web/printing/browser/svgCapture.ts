/**
 * Draws a bill preview onto a canvas through an SVG image: a copy of the element with each
 * element's computed styles written inline, wrapped in an SVG `foreignObject`, loaded as an image
 * and drawn at the printer's scale.
 *
 * It builds exactly the SVG image that the page-element rasteriser (npm `html-to-image`, with our
 * list of style properties) builds for a bill — the same markup, byte for byte, so the same
 * pixels — but in one synchronous pass over the preview, without a promise per node or a style
 * proxy per read, and writing each distinct set of styles once. A preview holding anything this
 * pass does not copy the rasteriser's way (form fields, canvases, frames, shadow trees, pseudo
 * elements with content, SVG `use` and `image`, CSS `url()` pictures) is left to the rasteriser.
 */

/** Raised inside the copy for content that only the rasteriser itself copies faithfully. */
export class CaptureNeedsRasterizer extends Error {
  constructor(what: string) {
    super(`The preview holds ${what}.`);
    this.name = 'CaptureNeedsRasterizer';
  }
}

export interface SvgCaptureOptions {
  /** Canvas pixels per CSS pixel. */
  pixelRatio: number;
  /** The element's size in CSS pixels. */
  width: number;
  height: number;
  backgroundColor: string;
  /** The computed style properties written onto each copied element, in this order. */
  styleProperties: readonly string[];
  /** Whether the page's style sheets may give elements `::before` / `::after` content. */
  pseudoContent: boolean;
}

/** The page's web fonts the preview uses, as CSS with their files embedded; "" for none. */
export type FontEmbedCss = () => Promise<string>;

const ELEMENT_NODE = 1;
const MAX_CANVAS_SIDE = 16384;
const SVG_NS = 'http://www.w3.org/2000/svg';

// The rasteriser takes element kinds by their tag or constructor name; so does this pass.
const RASTERIZER_ONLY_TAGS = new Set(['CANVAS', 'VIDEO', 'IFRAME', 'SLOT', 'INPUT', 'TEXTAREA', 'SELECT', 'USE']);
const BACKGROUND_PROPERTIES = ['background', 'background-image'] as const;
const MASK_PROPERTIES = ['mask', '-webkit-mask', 'mask-image', '-webkit-mask-image'] as const;
const CSS_URL = /url\((['"]?)([^'"]+?)\1\)/;

interface CopyState {
  properties: readonly string[];
  pseudoContent: boolean;
  /** Marks the style attributes filled in after serialising (unique to this capture). */
  token: string;
  /** A copied element's style (as the rasteriser's writes leave it) → its number in `styles`. */
  known: Map<string, number>;
  /** Each distinct style attribute, escaped as the serialiser writes it. */
  styles: string[];
  /** A scratch element that takes each distinct style once. */
  scratch: HTMLElement;
  /** Elements keeping their own style (the root, pictures), rewritten once the copy is whole. */
  own: Array<HTMLElement | SVGElement>;
  /** Copied pictures whose files must travel inside the image. */
  pictures: HTMLImageElement[];
}

function isSvgRoot(node: Node): boolean {
  return node.nodeType === ELEMENT_NODE && (node as Element).tagName.toUpperCase() === 'SVG';
}

/** The rasteriser shrinks pixel font sizes to one tenth under the whole pixel; so must we. */
function copiedValue(name: string, value: string, copy: Element): string {
  if (name === 'font-size' && value.endsWith('px')) return `${Math.floor(parseFloat(value.substring(0, value.length - 2))) - 0.1}px`;
  if (name === 'd' && copy.getAttribute('d')) return `path(${copy.getAttribute('d')})`;
  return value;
}

/**
 * The rasteriser writes the listed properties one at a time (`setProperty`), which WebKit makes
 * slow (about 0.1 ms a write). One declaration text in the same order gives the same style: on
 * an element without a style of its own, or whose own style names each of its properties itself
 * (written over in place, the rest after, as `setProperty` does). An own style set through
 * shorthands (`margin: 0 auto`) is written over the rasteriser's way.
 */
function writeStyle(target: CSSStyleDeclaration, own: string | null, properties: readonly string[], values: string[]): void {
  if (own === null) {
    target.cssText = properties.map((name, i) => `${name}: ${values[i]};`).join(' ');
    return;
  }
  const existing = Array.from({ length: target.length }, (_, i) => target.item(i));
  if (existing.every((name) => own.includes(`${name}:`))) {
    const ours = new Map(properties.map((name, i) => [name, values[i] ?? '']));
    const declarations = existing.map((name) =>
      ours.has(name) ? `${name}: ${ours.get(name)};` : `${name}: ${target.getPropertyValue(name)}${target.getPropertyPriority(name) ? ' !important' : ''};`,
    );
    const present = new Set(existing);
    properties.forEach((name, i) => {
      if (!present.has(name)) declarations.push(`${name}: ${values[i]};`);
    });
    target.cssText = declarations.join(' ');
    return;
  }
  // A computed declaration never carries a priority, so every write goes without one.
  properties.forEach((name, i) => target.setProperty(name, values[i] ?? '', ''));
}

/** What `serializeToString` writes for a style attribute of this text. */
function serialisedStyleAttribute(scratch: HTMLElement): string {
  const markup = new XMLSerializer().serializeToString(scratch);
  const start = markup.indexOf('style="') + 'style="'.length;
  return markup.slice(start, markup.indexOf('"', start));
}

function copyComputedStyle(source: Element, copy: Element, state: CopyState, root: boolean): void {
  const target = (copy as HTMLElement | SVGElement).style;
  if (!target) return;
  const computed = window.getComputedStyle(source);
  const values = state.properties.map((name) => copiedValue(name, computed.getPropertyValue(name), copy));
  const own = copy.getAttribute('style');
  // The root gets more writes after the copy; a picture gets attributes after its style, which
  // the serialiser places by when the style was written: both keep their styles themselves.
  if (root || copy instanceof HTMLImageElement) {
    writeStyle(target, own, state.properties, values);
    state.own.push(copy as HTMLElement | SVGElement);
    return;
  }
  const key = `${own ?? ''}\u0001${values.join('\u0000')}`;
  let index = state.known.get(key);
  if (index === undefined) {
    const scratch = state.scratch;
    if (own === null) scratch.removeAttribute('style');
    else scratch.setAttribute('style', own);
    writeStyle(scratch.style, own, state.properties, values);
    rewriteBackgrounds(scratch);
    index = state.styles.length;
    state.styles.push(serialisedStyleAttribute(scratch));
    state.known.set(key, index);
  }
  copy.setAttribute('style', `${state.token}-${index}`);
}

function refusePseudoContent(source: Element): void {
  for (const pseudo of [':before', ':after']) {
    const content = window.getComputedStyle(source, pseudo).getPropertyValue('content');
    if (content !== '' && content !== 'none') throw new CaptureNeedsRasterizer(`a ${pseudo} element with content`);
  }
}

function copyNode(node: Node, state: CopyState, root = false): Node {
  if (node.nodeType === ELEMENT_NODE) {
    const element = node as Element;
    if (RASTERIZER_ONLY_TAGS.has(element.tagName.toUpperCase())) throw new CaptureNeedsRasterizer(`a ${element.tagName} element`);
    if (element.shadowRoot) throw new CaptureNeedsRasterizer('a shadow tree');
  }
  const svg = isSvgRoot(node);
  const copy = node.cloneNode(svg);
  if (svg) {
    const drawing = copy as Element;
    if (drawing.querySelector('use, image')) throw new CaptureNeedsRasterizer('an SVG reference or picture');
  } else {
    for (const child of Array.from(node.childNodes)) copy.appendChild(copyNode(child, state));
  }
  if (copy.nodeType === ELEMENT_NODE) {
    copyComputedStyle(node as Element, copy as Element, state, root);
    // Only a style sheet rule (or the browser's own, for quotation marks) gives pseudo elements content.
    if (state.pseudoContent || (node as Element).tagName.toUpperCase() === 'Q') refusePseudoContent(node as Element);
    if (copy instanceof HTMLImageElement && !copy.src.startsWith('data:')) state.pictures.push(copy);
  }
  return copy;
}

/**
 * The rasteriser sets each element's background and mask shorthands once more after the copy
 * (to embed pictures they name); without pictures that rewrite still reorders the style text.
 */
function rewriteBackgrounds(element: HTMLElement | SVGElement): void {
  const style = element.style;
  if (!style) return;
  for (const group of [BACKGROUND_PROPERTIES, MASK_PROPERTIES]) {
    for (const name of group) {
      const value = style.getPropertyValue(name);
      if (!value) continue;
      if (CSS_URL.test(value)) throw new CaptureNeedsRasterizer('a CSS picture');
      style.setProperty(name, value, style.getPropertyPriority(name));
      break;
    }
  }
}

const pictureData = new Map<string, Promise<string>>();

const MIME_BY_EXTENSION: Readonly<Record<string, string>> = {
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  gif: 'image/gif',
  tiff: 'image/tiff',
  svg: 'image/svg+xml',
  webp: 'image/webp',
};

function mimeOf(url: string): string {
  const extension = /\.([^./]*?)$/.exec(url)?.[1]?.toLowerCase() ?? '';
  return MIME_BY_EXTENSION[extension] ?? '';
}

function readAsDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onerror = () => reject(reader.error ?? new Error('Could not read the picture'));
    reader.onloadend = () => resolve(String(reader.result));
    reader.readAsDataURL(blob);
  });
}

/** A picture's file as a data address, fetched once per page (a failed fetch is tried again next time). */
function pictureDataUrl(url: string): Promise<string> {
  const key = url.replace(/\?.*/, '');
  let known = pictureData.get(key);
  if (!known) {
    known = (async () => {
      const response = await fetch(url);
      if (response.status === 404) throw new Error(`Resource "${response.url}" not found`);
      const content = (await readAsDataUrl(await response.blob())).split(/,/)[1];
      return `data:${mimeOf(url) || response.headers.get('Content-Type') || ''};base64,${content}`;
    })();
    pictureData.set(key, known);
    known.catch(() => pictureData.delete(key));
  }
  return known;
}

async function embedPictures(pictures: HTMLImageElement[]): Promise<void> {
  await Promise.all(
    pictures.map(async (picture) => {
      const data = await pictureDataUrl(picture.src);
      await new Promise<void>((resolve, reject) => {
        picture.onload = () => resolve();
        picture.onerror = () => reject(new Error('Could not load a picture of the preview'));
        if (picture.loading === 'lazy') picture.loading = 'eager';
        picture.srcset = '';
        picture.src = data;
      });
    }),
  );
}

/** The copy inside an SVG document, serialised as the rasteriser serialises it. */
function svgMarkup(copy: Element, width: number, height: number): string {
  const svg = document.createElementNS(SVG_NS, 'svg');
  const foreignObject = document.createElementNS(SVG_NS, 'foreignObject');
  svg.setAttribute('width', `${width}`);
  svg.setAttribute('height', `${height}`);
  svg.setAttribute('viewBox', `0 0 ${width} ${height}`);
  foreignObject.setAttribute('width', '100%');
  foreignObject.setAttribute('height', '100%');
  foreignObject.setAttribute('x', '0');
  foreignObject.setAttribute('y', '0');
  foreignObject.setAttribute('externalResourcesRequired', 'true');
  svg.appendChild(foreignObject);
  foreignObject.appendChild(copy);
  return new XMLSerializer().serializeToString(svg);
}

/** The element as the SVG image address the rasteriser would draw of it. */
export async function buildPreviewSvg(element: HTMLElement, options: SvgCaptureOptions, fontEmbedCss: FontEmbedCss): Promise<string> {
  const state: CopyState = {
    properties: options.styleProperties,
    pseudoContent: options.pseudoContent,
    token: `kx${Math.random().toString(36).slice(2, 10)}`,
    known: new Map(),
    styles: [],
    scratch: document.createElement('div'),
    own: [],
    pictures: [],
  };
  const copy = copyNode(element, state, true) as HTMLElement;
  const fonts = await fontEmbedCss();
  if (fonts) {
    const style = document.createElement('style');
    style.appendChild(document.createTextNode(fonts));
    copy.insertBefore(style, copy.firstChild);
  }
  state.own.forEach(rewriteBackgrounds);
  await embedPictures(state.pictures);
  copy.style.backgroundColor = options.backgroundColor;
  copy.style.width = `${options.width}px`;
  copy.style.height = `${options.height}px`;
  const markup = svgMarkup(copy, options.width, options.height).replace(
    new RegExp(`style="${state.token}-(\\d+)"`, 'g'),
    (_whole, index: string) => `style="${state.styles[Number(index)] ?? ''}"`,
  );
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(markup)}`;
}

function loadSvgImage(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => image.decode().then(() => resolve(image), reject);
    image.onerror = () => reject(new Error('Could not draw the receipt preview'));
    image.crossOrigin = 'anonymous';
    image.decoding = 'async';
    image.src = url;
  });
}

/** The canvas size the rasteriser uses: the element at the ratio, longest side at most 16,384. */
function canvasSize(width: number, height: number): { width: number; height: number } {
  const canvas = { width: Math.trunc(width), height: Math.trunc(height) };
  if (canvas.width <= MAX_CANVAS_SIDE && canvas.height <= MAX_CANVAS_SIDE) return canvas;
  const scale = MAX_CANVAS_SIDE / Math.max(canvas.width, canvas.height);
  return canvas.width >= canvas.height
    ? { width: MAX_CANVAS_SIDE, height: Math.trunc(canvas.height * scale) }
    : { width: Math.trunc(canvas.width * scale), height: MAX_CANVAS_SIDE };
}

/** Draws an SVG image address at the given ratio on a fresh canvas, background first. */
export async function drawPreviewSvg(
  url: string,
  options: Pick<SvgCaptureOptions, 'pixelRatio' | 'width' | 'height' | 'backgroundColor'>,
): Promise<HTMLCanvasElement> {
  const image = await loadSvgImage(url);
  const size = canvasSize(options.width * options.pixelRatio, options.height * options.pixelRatio);
  const canvas = document.createElement('canvas');
  canvas.width = size.width;
  canvas.height = size.height;
  const context = canvas.getContext('2d');
  if (!context) throw new Error('Could not create thermal canvas.');
  context.fillStyle = options.backgroundColor;
  context.fillRect(0, 0, canvas.width, canvas.height);
  context.drawImage(image, 0, 0, canvas.width, canvas.height);
  return canvas;
}
