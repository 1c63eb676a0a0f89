/**
 * The canvas receipt: the receipt document drawn straight onto a canvas at the printer's
 * resolution with fixed fonts. It is laid out twice, once to measure and once to draw on a
 * canvas exactly as tall as the bill, so a long bill is never cut off.
 */
import QRCode from 'qrcode';
import type { CanvasReceiptDocument, CanvasReceiptItem, CanvasReceiptRow } from './canvasReceiptDocument';
import { thermalPrintAreaDots, type ThermalPaper } from './paper';
import { LOGO_BLACK_THRESHOLD, convertImageDataToOneBit, type RasterImage } from './raster';

const FONT_FAMILY = 'Arial, sans-serif';
const GREY = '#444444';
const GREEN = '#166534';
const LOGO_TIMEOUT_MS = 2000;

export const CANVAS_MESSAGES = {
  create: 'Could not create thermal canvas.',
  crop: 'Could not crop thermal canvas.',
  read: 'Could not read thermal canvas.',
  image: 'Could not load image for thermal print.',
} as const;

type QrMatrix = { size: number; dark: (x: number, y: number) => boolean };
const qrCache = new Map<string, QrMatrix>();
const logoCache = new Map<string, Promise<HTMLImageElement | null>>();

function qrMatrix(link: string): QrMatrix {
  let matrix = qrCache.get(link);
  if (!matrix) {
    const { modules } = QRCode.create(link, { errorCorrectionLevel: 'H' });
    matrix = { size: modules.size, dark: (x, y) => Boolean(modules.get(x, y)) };
    qrCache.set(link, matrix);
  }
  return matrix;
}

/** Loads an image with an anonymous cross-origin request, failing when slow or broken. */
export function loadReceiptImage(url: string, timeoutMs = LOGO_TIMEOUT_MS): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    const timer = setTimeout(() => reject(new Error(CANVAS_MESSAGES.image)), timeoutMs);
    image.crossOrigin = 'anonymous';
    image.onload = () => {
      clearTimeout(timer);
      resolve(image);
    };
    image.onerror = () => {
      clearTimeout(timer);
      reject(new Error(CANVAS_MESSAGES.image));
    };
    image.src = url;
  });
}

function logoFor(url: string): Promise<HTMLImageElement | null> {
  let pending = logoCache.get(url);
  if (!pending) {
    pending = loadReceiptImage(url).catch(() => null);
    logoCache.set(url, pending);
    void pending.then((image) => {
      if (!image) logoCache.delete(url);
    });
  }
  return pending;
}

/** Fills the QR and logo caches before a canvas receipt is drawn. */
export async function preloadReceiptAssets(document: CanvasReceiptDocument | null | undefined): Promise<void> {
  if (!document) return;
  if (document.upiQr?.uri) qrMatrix(document.upiQr.uri);
  if (document.irnQr?.value) qrMatrix(document.irnQr.value);
  if (document.showLogo && document.logoUrl) await logoFor(document.logoUrl);
}

export interface CanvasReceiptOptions {
  thermalPaper: ThermalPaper;
  /** The printer draws the payment and e-invoice QR codes in the tail. */
  nativeQr: boolean;
}

/** One pass over the receipt: measures always, paints when given a context. */
class ReceiptPen {
  y: number;
  readonly left: number;
  readonly right: number;
  readonly contentWidth: number;

  constructor(
    private readonly ctx: CanvasRenderingContext2D,
    private readonly paint: boolean,
    readonly width: number,
    readonly dpi: number,
    marginMm: number,
    safeInsetMm: number,
  ) {
    const pad = this.mm(marginMm + safeInsetMm);
    this.left = pad;
    this.right = width - pad;
    this.contentWidth = Math.max(1, width - 2 * pad);
    this.y = this.mm(marginMm);
  }

  mm(mm: number): number {
    return Math.round((mm / 25.4) * this.dpi);
  }

  private font(size: number, bold: boolean): number {
    this.ctx.font = `${bold ? 'bold ' : ''}${size}px ${FONT_FAMILY}`;
    return Math.round(1.35 * size);
  }

  private ink(colour = '#000000'): void {
    this.ctx.fillStyle = colour;
  }

  private fit(text: string, maxWidth: number): string {
    if (this.ctx.measureText(text).width <= maxWidth) return text;
    let cut = text;
    while (cut.length > 0 && this.ctx.measureText(`${cut}…`).width > maxWidth) cut = cut.slice(0, -1);
    return `${cut}…`;
  }

  centred(text: string, size: number, bold = false): void {
    if (!text) return;
    const height = this.font(size, bold);
    if (this.paint) {
      this.ink();
      this.ctx.textAlign = 'center';
      this.ctx.fillText(this.fit(text, this.contentWidth), this.left + this.contentWidth / 2, this.y);
    }
    this.y += height;
  }

  /** Lines of `text` wrapped to `maxWidth`; an over-long word is broken by characters. */
  wrapLines(text: string, size: number, bold: boolean, maxWidth: number): string[] {
    this.font(size, bold);
    const words = text.replace(/\s+/g, ' ').trim().split(' ').filter(Boolean);
    const lines: string[] = [];
    let current = '';
    const fits = (t: string) => this.ctx.measureText(t).width <= maxWidth;
    for (const word of words) {
      const candidate = current ? `${current} ${word}` : word;
      if (fits(candidate)) {
        current = candidate;
        continue;
      }
      if (current) lines.push(current);
      current = '';
      let rest = word;
      while (rest && !fits(rest)) {
        let n = rest.length - 1;
        while (n > 0 && !fits(rest.slice(0, n))) n -= 1;
        if (n === 0) {
          lines.push(this.fit(rest, maxWidth));
          rest = '';
          break;
        }
        lines.push(rest.slice(0, n));
        rest = rest.slice(n);
      }
      current = rest;
    }
    if (current) lines.push(current);
    return lines;
  }

  wrapped(text: string | null | undefined, size: number, { bold = false, x = this.left, maxWidth = this.contentWidth, colour = '#000000', centre = false } = {}): void {
    if (!text || !text.trim()) return;
    const lines = this.wrapLines(text, size, bold, maxWidth);
    const height = this.font(size, bold);
    for (const line of lines) {
      if (this.paint) {
        this.ink(colour);
        this.ctx.textAlign = centre ? 'center' : 'left';
        this.ctx.fillText(line, centre ? this.left + this.contentWidth / 2 : x, this.y);
      }
      this.y += height;
    }
  }

  row(label: string, value: string, size: number, bold = false): void {
    const height = this.font(size, bold);
    if (this.paint) {
      this.ink();
      const shown = this.fit(value, 0.65 * this.contentWidth);
      const valueWidth = this.ctx.measureText(shown).width;
      this.ctx.textAlign = 'left';
      this.ctx.fillText(this.fit(label, Math.max(1, this.contentWidth - valueWidth - 4)), this.left, this.y);
      this.ctx.textAlign = 'right';
      this.ctx.fillText(shown, this.right, this.y);
    }
    this.y += height;
  }

  /** Text right-aligned at `x` on the current line, without moving down. */
  rightAt(text: string, x: number, size: number, bold = false): void {
    if (!this.paint) return;
    this.font(size, bold);
    this.ink();
    this.ctx.textAlign = 'right';
    this.ctx.fillText(text, x, this.y);
  }

  leftAt(text: string, x: number, size: number, bold = false): void {
    if (!this.paint) return;
    this.font(size, bold);
    this.ink();
    this.ctx.textAlign = 'left';
    this.ctx.fillText(text, x, this.y);
  }

  rule(n: number): void {
    if (this.paint) {
      this.ink();
      this.ctx.fillRect(this.left, this.y, this.contentWidth, n);
    }
    this.y += n + 3;
  }

  gap(mm: number): void {
    this.y += this.mm(mm);
  }

  qr(link: string, size: number): void {
    const matrix = qrMatrix(link);
    const modules = matrix.size + 2;
    const cell = Math.max(1, Math.floor(size / modules));
    const drawn = cell * modules;
    const x0 = Math.round(this.left + (this.contentWidth - drawn) / 2);
    if (this.paint) {
      this.ink('#ffffff');
      this.ctx.fillRect(x0, this.y, drawn, drawn);
      this.ink();
      for (let y = 0; y < matrix.size; y += 1) {
        for (let x = 0; x < matrix.size; x += 1) {
          if (matrix.dark(x, y)) this.ctx.fillRect(x0 + (x + 1) * cell, this.y + (y + 1) * cell, cell, cell);
        }
      }
    }
    this.y += size + 4;
  }

  image(image: HTMLImageElement, maxHeight: number): void {
    const scale = Math.min(1, this.contentWidth / image.naturalWidth, maxHeight / image.naturalHeight);
    const w = Math.max(1, Math.round(image.naturalWidth * scale));
    const h = Math.max(1, Math.round(image.naturalHeight * scale));
    if (this.paint) {
      const x = Math.round(this.left + (this.contentWidth - w) / 2);
      this.ctx.drawImage(image, x, this.y, w, h);
      try {
        const pixels = this.ctx.getImageData(x, this.y, w, h);
        convertImageDataToOneBit(pixels, LOGO_BLACK_THRESHOLD);
        this.ctx.putImageData(pixels, x, this.y);
      } catch {
        // A logo the page may not read back (no CORS answer) prints as drawn.
      }
    }
    this.y += h + 6;
  }
}

function layoutReceipt(pen: ReceiptPen, document: CanvasReceiptDocument, logo: HTMLImageElement | null, nativeQr: boolean): void {
  const compact = document.layout.compact;
  const nameSize = compact ? 15 : 16;
  const c = compact ? 12 : 13;
  const m = compact ? 10 : 11;
  const h = compact ? 11 : 12;

  if (logo) pen.image(logo, pen.mm(12));
  pen.centred(document.displayName, nameSize, true);
  pen.centred(document.documentTitle ?? '', m);
  if (document.duplicateCopy) pen.centred('DUPLICATE COPY', m, true);
  if (document.gstin) pen.centred(`GSTIN ${document.gstin}`, m);
  pen.wrapped(document.address, m, { centre: true });
  pen.centred(document.contactLine ?? '', m);
  const number = document.headerBillNumber || document.billNumber;
  const label = document.documentNumberLabel ?? 'Bill #';
  pen.centred(label === 'NO.' ? `NO. ${number}` : `${label} ${number}`, c, true);
  if (document.originalBillNumber) pen.centred(`Against bill #${document.originalBillNumber}`, m);

  pen.gap(2);
  pen.rule(1);
  for (const meta of document.metaRows) pen.row(meta.label, meta.value, c);
  pen.gap(2);
  pen.rule(2);

  const u = Math.round(0.4 * pen.contentWidth);
  const f = Math.round(0.14 * pen.contentWidth);
  const b = Math.round(0.23 * pen.contentWidth);
  const qtyRight = pen.left + u + f;
  const rateRight = qtyRight + b;
  const heads = (): void => {
    pen.leftAt('Item', pen.left, h, true);
    pen.rightAt('Qty', qtyRight, h, true);
    pen.rightAt(document.lineUnitPriceColumnLabel || 'Rate', rateRight, h, true);
    pen.rightAt('Amount', pen.right, h, true);
    pen.y += Math.round(1.35 * h);
    pen.rule(1);
  };
  const items = (list: CanvasReceiptItem[]): void => {
    for (const item of list) {
      const start = pen.y;
      pen.rightAt(String(item.qty), qtyRight, h);
      pen.rightAt(item.rate, rateRight, h);
      pen.rightAt(item.amount, pen.right, h);
      pen.wrapped(item.name, h, { maxWidth: Math.max(1, u - 4) });
      const indent = { x: pen.left + 2, maxWidth: Math.max(1, u - 6) };
      pen.wrapped(item.subtitle, m, { ...indent, colour: GREY });
      if (item.hsnSac) pen.wrapped(`HSN ${item.hsnSac}`, m, indent);
      pen.wrapped(item.discountHint, m, { ...indent, colour: GREEN });
      pen.y = Math.max(pen.y, start + Math.round(1.35 * h));
      pen.rule(1);
    }
  };
  heads();
  items(document.lineItems);
  if (document.replacementItems?.length) {
    pen.gap(2);
    pen.centred('Replacement items', c, true);
    items(document.replacementItems);
    if (document.replacementTotalQty !== null && document.replacementTotalQty !== undefined) {
      pen.row('Replacement qty', String(document.replacementTotalQty), h);
    }
  }

  if (document.itemQtyLabel) pen.row('Total qty', String(document.totalQty ?? document.itemQtyLabel), h);
  pen.gap(2);
  pen.rule(1);
  const rows: CanvasReceiptRow[] = document.returnBlock?.length ? document.returnBlock : document.totals;
  for (const row of rows) pen.row(row.label, row.value, row.bold ? c : h, Boolean(row.bold));

  if (document.cashTender) {
    pen.gap(1);
    pen.row('Cash received', document.cashTender.received, h);
    pen.row(document.cashTender.changeLabel, document.cashTender.change, c, true);
  }
  pen.gap(2);
  pen.wrapped(document.termsText, m);

  if (document.upiQr?.uri && !nativeQr) {
    pen.gap(2);
    pen.qr(document.upiQr.uri, Math.max(160, Math.round((document.upiQr.sizePx * pen.dpi) / 96)));
    pen.centred(document.upiQr.label ?? '', c, true);
  }
  if (document.irnQr?.value && !nativeQr) {
    pen.gap(2);
    pen.qr(document.irnQr.value, pen.mm(24));
    if (document.irnQr.irn) pen.wrapped(`IRN ${document.irnQr.irn}`, m, { centre: true });
  }
  pen.gap(2);
  pen.wrapped(document.footerText, m, { centre: true });
  pen.gap(4);
}

function context(canvas: HTMLCanvasElement, message: string): CanvasRenderingContext2D {
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  if (!ctx) throw new Error(message);
  return ctx;
}

/** The receipt as an RGBA image the roll's width wide and exactly as tall as its content. */
export async function drawCanvasReceipt(document: CanvasReceiptDocument, { thermalPaper, nativeQr }: CanvasReceiptOptions): Promise<RasterImage> {
  const width = thermalPrintAreaDots(thermalPaper);
  const logo = document.showLogo && document.logoUrl ? await logoFor(document.logoUrl) : null;
  const { dpi, marginMm, safeInsetMm } = document.layout;

  const probe = window.document.createElement('canvas');
  probe.width = width;
  probe.height = 1;
  const measure = new ReceiptPen(context(probe, CANVAS_MESSAGES.create), false, width, dpi, marginMm, safeInsetMm);
  layoutReceipt(measure, document, logo, nativeQr);
  const height = Math.max(8, measure.y + measure.mm(marginMm));

  const canvas = window.document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const ctx = context(canvas, CANVAS_MESSAGES.crop);
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(0, 0, width, height);
  ctx.textBaseline = 'top';
  const pen = new ReceiptPen(ctx, true, width, dpi, marginMm, safeInsetMm);
  layoutReceipt(pen, document, logo, nativeQr);
  try {
    return ctx.getImageData(0, 0, width, height);
  } catch {
    throw new Error(CANVAS_MESSAGES.read);
  }
}
