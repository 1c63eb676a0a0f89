/** Labels as TSPL: one block per pair of stickers across the roll, lines ended by CR LF. */
import { buildLabelDocument, WHOLESALE_BRINDLEX_TEMPLATE, type LabelData, type LabelDocument } from './labelDocument';
import { labelSheetRowsFromDocuments } from './labelCopies';
import { centredX, labelColumnOffsetMm, labelLayoutMetrics, labelSheetWidthMm, labelVerticalLayout, mmToDots, type LabelSize } from './labelGeometry';
import {
  barcodePrintValue,
  barcodeSymbology,
  escapePrinterBarcodeValue,
  LABEL_BODY_TEXT_MAX,
  LABEL_PRICE_TEXT_MAX,
  safeLabelText,
  tsplSafeText,
} from './labelText';
import { brindlexRightTexts, TEST_LABEL_DATA, zplToBytes } from './zpl';

const CRLF = '\r\n';
const FONT_WIDTH: Record<string, number> = { '4': 14, '3': 10, '2': 8 };

function font(size: LabelSize, emphasis: string | undefined): '2' | '3' | '4' {
  if (size === 'small') return emphasis === 'large' || emphasis === 'price' ? '3' : '2';
  if (emphasis === 'price') return '4';
  return emphasis === 'large' ? '3' : '2';
}

function header(widthMm: number, heightMm: number): string[] {
  return [`SIZE ${widthMm} mm, ${heightMm} mm`, 'GAP 2 mm, 0 mm', 'DIRECTION 1', 'REFERENCE 0,0', 'DENSITY 10', 'CLS'];
}

function stickerCommands(doc: LabelDocument, offset: number): string[] {
  const { widthDots } = labelLayoutMetrics(doc.size);
  const value = barcodePrintValue(doc.barcode);
  const layout = labelVerticalLayout(doc.size, doc.lines.map((line) => line.emphasis), value);
  const commands = doc.lines.map((line, index) => {
    const f = font(doc.size, line.emphasis);
    const text = tsplSafeText(safeLabelText(line.text, line.emphasis === 'price' ? LABEL_PRICE_TEXT_MAX : LABEL_BODY_TEXT_MAX));
    const x = centredX(widthDots, text.length * (FONT_WIDTH[f] ?? 12)) + offset;
    return `TEXT ${x},${layout.lineY[index]},"${f}",0,1,1,"${text}"`;
  });
  if (value) {
    const type = barcodeSymbology(value) === 'EAN13' ? 'EAN13' : '128';
    const wide = doc.size === 'small' ? 2 * 3 : 2 * 4;
    commands.push(`BARCODE ${layout.barcodeX + offset},${layout.barcodeY},"${type}",${layout.barHeight},1,0,2,${wide},"${escapePrinterBarcodeValue(value)}"`);
  }
  return commands;
}

function block(lines: string[]): string {
  return lines.join(CRLF) + CRLF;
}

export function renderTsplBatch(docs: readonly LabelDocument[]): string {
  let out = '';
  let ordinary: LabelDocument[] = [];
  const flush = () => {
    for (const [left, right] of labelSheetRowsFromDocuments(ordinary)) {
      const lines = header(labelSheetWidthMm(), left.heightMm);
      lines.push(...stickerCommands(left, 0));
      if (right) lines.push(...stickerCommands(right, mmToDots(labelColumnOffsetMm(1))));
      lines.push('PRINT 1');
      out += block(lines);
    }
    ordinary = [];
  };
  for (const doc of docs) {
    if (doc.template === WHOLESALE_BRINDLEX_TEMPLATE) {
      flush();
      const one = renderBrindlexTsplFromDocument(doc);
      for (let i = 0; i < doc.copies; i += 1) out += one;
    } else {
      ordinary.push(doc);
    }
  }
  flush();
  return out;
}

export function renderTsplFromDocument(doc: LabelDocument): string {
  return renderTsplBatch([doc]);
}

export const tsplToBytes = zplToBytes;

export function tsplDocumentToBytes(doc: LabelDocument): Uint8Array {
  return tsplToBytes(renderTsplFromDocument(doc));
}

export function buildTsplLabel(size: LabelSize, data: LabelData, copies = 1): { document: LabelDocument; tspl: string } {
  const document = buildLabelDocument({ data, size, copies });
  return { document, tspl: renderTsplFromDocument(document) };
}

export function buildTsplTestLabel(shopName: string): string {
  return buildTsplLabel('small', { ...TEST_LABEL_DATA, branding: { shopName } }).tspl;
}

function quoted(text: string | null | undefined): string {
  return `"${tsplSafeText(safeLabelText(text, 80))}"`;
}

/** The wholesale carton sticker as one TSPL block. */
export function renderBrindlexTsplFromDocument(doc: LabelDocument): string {
  const d = mmToDots;
  const content = doc.wholesaleBrindlex ?? {};
  const value = escapePrinterBarcodeValue(barcodePrintValue(doc.barcode));
  const lines = header(doc.widthMm, doc.heightMm);
  const barcode = (x: number, y: number, height: number, readable: 0 | 1) => `BARCODE ${x},${y},"128",${height},${readable},0,2,4,"${value}"`;
  const layout = doc.wholesaleBrindlexLayout ?? 'split';
  if (layout === 'strip') {
    const company = content.companyLine?.trim() ? content.companyLine : null;
    let y = d(1.2);
    if (company) {
      lines.push(`TEXT ${d(2)},${y},"3",0,1,1,${quoted(company)}`);
      y += d(3.8);
    }
    if (value) lines.push(barcode(d(4), y, d(5.5), 1));
    if (doc.fields.showBarcodeText && company) lines.push(`TEXT ${d(4)},${y + d(9)},"2",0,1,1,${quoted(value)}`);
  } else if (layout === 'qty_barcode_full') {
    if (value) lines.push(barcode(d(4), d(1), d(6.5), doc.fields.showBarcodeText ? 1 : 0));
    if (content.qtyLine) lines.push(`TEXT ${d(2)},${d(1) + d(8.5)},"2",0,1,1,${quoted(content.qtyLine)}`);
  } else {
    if (content.partNumber) lines.push(`TEXT ${d(2)},${d(3)},"4",0,1,1,${quoted(content.partNumber)}`);
    (content.leftLines ?? []).slice(0, 4).forEach((line, i) => lines.push(`TEXT ${d(2)},${d(3 + 5.2 + 4.2 * i)},"3",0,1,1,${quoted(line)}`));
    if (value) lines.push(barcode(d(56), d(3), d(14), 1));
    brindlexRightTexts(doc).forEach((text, i) => lines.push(`TEXT ${d(56)},${d(20 + 3.2 * i)},"2",0,1,1,${quoted(text)}`));
  }
  lines.push('PRINT 1');
  return block(lines);
}
