/** Labels as an HTML sheet for the browser's print dialog: two stickers per row of the roll. */
import { buildLabelDocument, WHOLESALE_BRINDLEX_TEMPLATE, type LabelData, type LabelDocument } from './labelDocument';
import { labelSheetRowsFromDocuments, totalBatchLabelCount } from './labelCopies';
import { labelSheetWidthMm, type LabelSize } from './labelGeometry';
import { barcodeImageMarkup } from './barcodeImage';
import { brindlexRightTexts } from './zpl';

export function escapeHtml(value: unknown): string {
  return String(value ?? '')
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;')
    .replace(/'/g, '&#39;');
}

const DETAIL = /^(Size|Color|SKU|Unit): /;

function barcodeFor(doc: LabelDocument, height: number, barWidth: number): string {
  return barcodeImageMarkup(doc.barcode, { height, barWidth, margin: 1, fontSize: height > 30 ? 10 : 8 });
}

function smallSticker(doc: LabelDocument): string {
  const lines = doc.lines.map((line, index) => {
    let cls = 'l-detail';
    if (index === 0 && doc.fields.showShopName) cls = 'l-shop';
    else if (line.emphasis === 'large') cls = 'l-name';
    else if (line.emphasis === 'price') cls = 'l-price';
    else if (line.text.startsWith('Code: ')) cls = 'l-code';
    else if (!DETAIL.test(line.text)) cls = 'l-detail';
    return `<div class="${cls}">${escapeHtml(line.text)}</div>`;
  });
  return `<div class="label-slot label-small">${lines.join('')}<div class="l-bars">${barcodeFor(doc, 22, 1.35)}</div></div>`;
}

function fullSticker(doc: LabelDocument): string {
  const f = doc.fields;
  const parts: string[] = [];
  const header: string[] = [];
  if (f.showLogo && doc.branding.logoUrl) header.push(`<img class="f-logo" src="${escapeHtml(doc.branding.logoUrl)}" alt="">`);
  if (f.showShopName && doc.branding.shopName) header.push(`<div class="f-shop">${escapeHtml(doc.branding.shopName)}</div>`);
  if (header.length) parts.push(`<div class="f-head">${header.join('')}</div>`);
  if (f.showProductName && doc.name) parts.push(`<div class="f-name">${escapeHtml(doc.name)}</div>`);
  if (f.showDescription && doc.description) parts.push(`<div class="f-desc">${escapeHtml(doc.description)}</div>`);
  const details = [
    f.showSize && doc.productSize ? `Size: ${doc.productSize}` : null,
    f.showColor && doc.color ? `Color: ${doc.color}` : null,
    f.showVariant ? doc.variantLabel : null,
    f.showSku && doc.sku ? `SKU: ${doc.sku}` : null,
    f.showUnit && doc.unit ? `Unit: ${doc.unit}` : null,
    f.showBarcodeText && doc.barcode.trim() ? `Code: ${doc.barcode}` : null,
  ].filter((text): text is string => Boolean(text));
  if (details.length) parts.push(`<ul class="f-details">${details.map((d) => `<li>${escapeHtml(d)}</li>`).join('')}</ul>`);
  parts.push(`<div class="f-bars">${barcodeFor(doc, 48, 1.4)}</div>`);
  if (f.showMrp && doc.mrpLabel) parts.push(`<div class="f-mrp">MRP <s>${escapeHtml(doc.mrpLabel)}</s></div>`);
  if (f.showPrice && doc.priceLabel) parts.push(`<div class="f-price">${escapeHtml(doc.priceLabel)}</div>`);
  return `<div class="label-slot label-full">${parts.join('')}</div>`;
}

/**
 * One scale factor for every size on the wholesale sticker, so its texts fit the height: the
 * taller of the two columns' needs against the height available.
 */
export function wholesaleBrindlexScale(doc: LabelDocument): number {
  const c = doc.wholesaleBrindlex ?? {};
  const leftLines = (c.leftLines ?? []).filter((line) => line.trim() !== '');
  const right = brindlexRightTexts(doc);
  const available = doc.heightMm - 2 - 1.8;
  const leftNeed = 0.88 * 7 + 0.45 + (leftLines.length ? leftLines.length * (0.9 * 5.35 + 0.18) - 0.18 : 0);
  let rightNeed = 7.2 + 0.35;
  const company = Boolean(c.companyLine?.trim());
  if (company) rightNeed += 1.05 * 2.95 + 0.2 + (doc.fields.showBarcodeText ? 2.2 : 0);
  else if (doc.fields.showBarcodeText) rightNeed += 2.1;
  if (c.mrpMain?.trim()) rightNeed += 1.15 * 3.15 + 0.08;
  if (c.mrpSub?.trim()) rightNeed += 1.05 * 2.35 + 0.15;
  if (c.qtyLine?.trim()) rightNeed += 1.12 * 3.05 + 0.05;
  for (const line of [c.packMonthLine, c.packByLine, c.hsnLine]) if (line?.trim()) rightNeed += 1.12 * 2.95 + 0.03;
  const need = Math.max(leftNeed, rightNeed);
  let factor = 1;
  if (need > 1.02 * available) factor = Math.max(0.76, available / need);
  else if (need < 0.82 * available) {
    const cap = leftLines.length >= 3 || right.length >= 5 ? 1.08 : right.length === 4 ? 1.15 : 1.28;
    factor = Math.min(cap, (0.96 * available) / need);
  }
  if ((c.partNumber ?? '').length > 20 || leftLines.some((line) => line.length > 24)) factor = Math.min(factor, 0.92);
  if (leftLines.length >= 3 && right.length >= 4 && need > 0.9 * available) factor = Math.min(factor, Math.max(0.88, available / need));
  const width = doc.wholesaleBrindlexContentWidthMm ?? doc.widthMm;
  if (width < 94 || doc.heightMm < 37.6) factor = Math.min(factor, Math.min(width / 100, doc.heightMm / 40));
  return Math.round(Math.min(1.28, Math.max(0.76, factor)) * 1000) / 1000;
}

function wholesaleSticker(doc: LabelDocument): string {
  const c = doc.wholesaleBrindlex ?? {};
  const k = wholesaleBrindlexScale(doc);
  const mm = (value: number) => `${(value * k).toFixed(2)}mm`;
  const bars = barcodeImageMarkup(doc.barcode, { height: 40, barWidth: 1.4, margin: 1, fontSize: 10 });
  const width = doc.wholesaleBrindlexContentWidthMm ?? doc.widthMm;
  const align = doc.wholesaleBrindlexContentAlign === 'right' ? 'margin-left:auto' : '';
  const layout = doc.wholesaleBrindlexLayout ?? 'split';
  const style = `width:${width}mm;height:${doc.heightMm}mm;${align}`;
  if (layout !== 'split') {
    const line = layout === 'strip' ? c.companyLine : c.qtyLine;
    const text = line?.trim() ? `<div style="font-size:${mm(2.95)}">${escapeHtml(line)}</div>` : '';
    return `<div class="ws" style="${style}"><div class="ws-strip">${layout === 'strip' ? text + bars : bars + text}</div></div>`;
  }
  const left = [
    c.partNumber ? `<div class="ws-part" style="font-size:${mm(7)}">${escapeHtml(c.partNumber)}</div>` : '',
    ...(c.leftLines ?? []).slice(0, 4).map((line) => `<div style="font-size:${mm(5.35)}">${escapeHtml(line)}</div>`),
  ].join('');
  const rightTexts = brindlexRightTexts(doc).map((text) => `<div style="font-size:${mm(2.95)}">${escapeHtml(text)}</div>`).join('');
  return `<div class="ws" style="${style}"><div class="ws-grid"><div>${left}</div><div>${bars}${rightTexts}</div></div></div>`;
}

function sticker(doc: LabelDocument): string {
  if (doc.template === WHOLESALE_BRINDLEX_TEMPLATE) return wholesaleSticker(doc);
  return doc.size === 'full' ? fullSticker(doc) : smallSticker(doc);
}

function styles(heightMm: number): string {
  return `@page{size:${labelSheetWidthMm()}mm ${heightMm}mm;margin:0}
*{box-sizing:border-box}body{margin:0;font-family:Arial,Helvetica,sans-serif;color:#000}
.label-row{display:flex;gap:2mm;width:${labelSheetWidthMm()}mm;height:${heightMm}mm;page-break-after:always;break-after:page}
.label-slot{width:50mm;height:100%;border:1px dashed #ccc;padding:1mm;overflow:hidden;text-align:center;display:flex;flex-direction:column;align-items:center;justify-content:flex-start}
.label-empty{border-color:transparent}
.l-shop{font-size:7.5px;font-weight:700}.l-name{font-size:8.5px;font-weight:600}.l-detail{font-size:7.5px}
.l-price{font-size:8.5px;font-weight:800}.l-code{font-size:6px;font-family:monospace}.l-bars svg{height:22px;max-width:100%}
.f-head{display:flex;align-items:center;gap:1mm}.f-logo{max-width:18mm;max-height:12mm}.f-shop{font-size:9px;font-weight:700}
.f-name{font-size:10px;font-weight:700}.f-desc{font-size:8px}.f-details{list-style:none;margin:1mm 0;padding:0;font-size:7.5px}
.f-bars svg{max-width:100%}.f-mrp{font-size:8px}.f-price{font-size:18px;font-weight:800}
.ws{display:block}.ws-grid{display:grid;grid-template-columns:1.08fr 0.92fr;height:100%;padding:1mm}.ws-part{font-weight:800}
.ws svg{max-width:100%}.ws-strip{text-align:center}
.hint{font:12px Arial,sans-serif;color:#555;padding:4px}@media print{.hint{display:none}}`;
}

function plural(n: number, word: string): string {
  return `${n} ${word}${n === 1 ? '' : 's'}`;
}

const ROLL_TEXT = ' \u00b7 2 per row on a continuous sticker roll.';

function sheet(title: string, hint: string, heightMm: number, rows: string[]): string {
  return `<!doctype html><html><head><meta charset="utf-8"><title>${escapeHtml(title)}</title><style>${styles(heightMm)}</style></head><body><div class="hint">${escapeHtml(hint)}</div>${rows.join('')}</body></html>`;
}

function rowsOf(docs: readonly LabelDocument[]): { rows: string[]; heightMm: number } {
  const wholesale = docs.some((doc) => doc.template === WHOLESALE_BRINDLEX_TEMPLATE);
  const pairs = labelSheetRowsFromDocuments(docs);
  const heightMm = Math.max(...docs.map((doc) => doc.heightMm), 14);
  const rows = pairs.map(([left, right]) => {
    const tall = Math.max(14, left.heightMm, right?.heightMm ?? 0);
    const style = wholesale ? ` style="height:${tall}mm"` : '';
    return `<div class="label-row"${style}>${sticker(left)}${right ? sticker(right) : '<div class="label-slot label-empty"></div>'}</div>`;
  });
  return { rows, heightMm };
}

export function buildLabelSheetHtml(size: LabelSize, data: LabelData, copies: number): string {
  return buildLabelSheetHtmlFromDocument(buildLabelDocument({ data, size, copies }));
}

/** The single-item sheet of one built document. */
export function buildLabelSheetHtmlFromDocument(doc: LabelDocument): string {
  const { rows, heightMm } = rowsOf([doc]);
  const hint = `${plural(doc.copies, 'label')}${ROLL_TEXT} Choose the label printer, turn off headers and footers.`;
  return sheet(`${doc.name ?? ''} labels x${doc.copies}`, hint, heightMm, rows);
}

export function buildBatchLabelSheetHtmlFromDocuments(size: LabelSize, docs: readonly LabelDocument[]): string {
  void size;
  const n = totalBatchLabelCount(docs);
  const { rows, heightMm } = rowsOf(docs);
  const hint = `${plural(n, 'label')} across ${plural(docs.length, 'item')}${ROLL_TEXT}`;
  return sheet(`Barcode labels x${n}`, hint, heightMm, rows);
}

export interface LabelBatchItem {
  copies: number;
  data: LabelData;
}

export function buildBatchLabelSheetHtml(size: LabelSize, items: readonly LabelBatchItem[]): string {
  return buildBatchLabelSheetHtmlFromDocuments(size, items.map((item) => buildLabelDocument({ data: item.data, size, copies: item.copies })));
}

/** "Cotton T-Shirt (Blue)", small, 3 copies → "Cotton-T-Shirt-Blue-small-3.html". */
export function labelSheetFileName(name: string | null | undefined, size: LabelSize, copies: number): string {
  const stem = String(name ?? '').replace(/[^A-Za-z0-9_\- ]/g, '').replace(/ /g, '-').slice(0, 40) || 'label';
  return `${stem}-${size}-${copies}.html`;
}

export function saveHtmlFile(html: string, fileName: string): void {
  const url = URL.createObjectURL(new Blob([html], { type: 'text/html;charset=utf-8' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.rel = 'noopener';
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

export function downloadLabelSheet(size: LabelSize, data: LabelData, copies: number): string {
  const doc = buildLabelDocument({ data, size, copies });
  const fileName = labelSheetFileName(doc.name, size, doc.copies);
  saveHtmlFile(buildLabelSheetHtml(size, data, copies), fileName);
  return fileName;
}
