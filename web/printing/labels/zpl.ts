/** Labels as ZPL: one format per pair of stickers across the roll. */
import { buildLabelDocument, WHOLESALE_BRINDLEX_TEMPLATE, type LabelData, type LabelDocument } from './labelDocument';
import { labelSheetRowsFromDocuments } from './labelCopies';
import { labelColumnOffsetMm, labelLayoutMetrics, labelSheetWidthMm, labelVerticalLayout, mmToDots, type LabelSize } from './labelGeometry';
import { barcodePrintValue, barcodeSymbology, LABEL_BODY_TEXT_MAX, LABEL_PRICE_TEXT_MAX, safeLabelText, zplBarcodeField, zplSafeText } from './labelText';

const encoder = new TextEncoder();

function fontHeight(size: LabelSize, emphasis: string | undefined): number {
  if (size === 'small') return emphasis === 'large' || emphasis === 'price' ? 24 : 20;
  if (emphasis === 'price') return 28;
  return emphasis === 'large' ? 22 : 18;
}

function barcodeCommand(value: string, barHeight: number): string {
  return barcodeSymbology(value) === 'EAN13' ? `^BEN,${barHeight},Y,N` : `^BCN,${barHeight},Y,N,N`;
}

/** The fields of one sticker, shifted right by `offset` dots. */
function stickerFields(doc: LabelDocument, offset: number): string[] {
  const { widthDots } = labelLayoutMetrics(doc.size);
  const value = barcodePrintValue(doc.barcode);
  const layout = labelVerticalLayout(doc.size, doc.lines.map((line) => line.emphasis), value);
  const fields = doc.lines.map((line, index) => {
    const h = fontHeight(doc.size, line.emphasis);
    const text = zplSafeText(safeLabelText(line.text, line.emphasis === 'price' ? LABEL_PRICE_TEXT_MAX : LABEL_BODY_TEXT_MAX));
    return `^FO${10 + offset},${layout.lineY[index]}^FB${Math.max(40, widthDots - 20)},1,0,C,0^A0N,${h},${h}^FD${text}^FS`;
  });
  if (value) {
    fields.push(`^FO${layout.barcodeX + offset},${layout.barcodeY}^BY2${barcodeCommand(value, layout.barHeight)}${zplBarcodeField(value)}^FS`);
  }
  return fields;
}

function pairFormat(size: LabelSize, left: LabelDocument, right: LabelDocument | null): string {
  const lines = ['^XA', `^PW${mmToDots(labelSheetWidthMm())}`, `^LL${labelLayoutMetrics(size).heightDots}`, '^PQ1'];
  lines.push(...stickerFields(left, 0));
  if (right) lines.push(...stickerFields(right, mmToDots(labelColumnOffsetMm(1))));
  lines.push('^XZ');
  return lines.join('\n');
}

/** Every sticker of the documents, paired; wholesale stickers print one to a format. */
export function renderZplBatch(docs: readonly LabelDocument[]): string {
  const formats: string[] = [];
  const ordinary: LabelDocument[] = [];
  const flush = () => {
    for (const [left, right] of labelSheetRowsFromDocuments(ordinary)) formats.push(pairFormat(left.size, left, right));
    ordinary.length = 0;
  };
  for (const doc of docs) {
    if (doc.template === WHOLESALE_BRINDLEX_TEMPLATE) {
      flush();
      // A wholesale sticker fills the roll's width: one per format, no pairing.
      const one = renderBrindlexZplFromDocument(doc);
      for (let i = 0; i < doc.copies; i += 1) formats.push(one);
    } else {
      ordinary.push(doc);
    }
  }
  flush();
  return formats.join('\n');
}

export function renderZplFromDocument(doc: LabelDocument): string {
  return renderZplBatch([doc]);
}

export function zplToBytes(text: string): Uint8Array {
  return encoder.encode(text);
}

export function zplDocumentToBytes(doc: LabelDocument): Uint8Array {
  return zplToBytes(renderZplFromDocument(doc));
}

export function buildZplLabel(size: LabelSize, data: LabelData, copies = 1): { document: LabelDocument; zpl: string } {
  const document = buildLabelDocument({ data, size, copies });
  return { document, zpl: renderZplFromDocument(document) };
}

export const TEST_LABEL_DATA = Object.freeze({ name: 'Test Product', barcode: '8901030865123', priceLabel: 'Rs.99' });

/** The printer test: a small sticker with the shop's name. */
export function buildZplTestLabel(shopName: string): string {
  return buildZplLabel('small', { ...TEST_LABEL_DATA, branding: { shopName } }).zpl;
}

function wholesaleText(text: string | null | undefined): string {
  return zplSafeText(safeLabelText(text, 80));
}

/** The wholesale carton sticker as one ZPL format. */
export function renderBrindlexZplFromDocument(doc: LabelDocument): string {
  const w = mmToDots(doc.widthMm);
  const content = doc.wholesaleBrindlex ?? {};
  const value = barcodePrintValue(doc.barcode);
  const showText = doc.fields.showBarcodeText;
  const out = ['^XA', `^PW${w}`, `^LL${mmToDots(doc.heightMm)}`, '^PQ1'];
  const centred = (y: number, font: string, text: string) => `^FO0,${y}^FB${w},1,0,C,0${font}^FD${wholesaleText(text)}^FS`;
  const layout = doc.wholesaleBrindlexLayout ?? 'split';
  if (layout === 'strip') {
    const company = content.companyLine?.trim() ? content.companyLine : null;
    let y = mmToDots(1.2);
    if (company) {
      out.push(centred(y, '^A0N,22,20', company));
      y += mmToDots(3.8);
    }
    const bar = mmToDots(company ? 5.5 : 7);
    if (value) out.push(`^FO${mmToDots(4)},${y}^BY2^BCN,${bar},N,N,N${zplBarcodeField(value)}^FS`);
    if (showText) out.push(centred(y + bar + mmToDots(4), '^A0N,18,16', value));
  } else if (layout === 'qty_barcode_full') {
    const y = mmToDots(1);
    const bar = mmToDots(6.5);
    if (value) out.push(`^FO${mmToDots(4)},${y}^BY2^BCN,${bar},N,N,N${zplBarcodeField(value)}^FS`);
    if (content.qtyLine) out.push(centred(y + bar + mmToDots(1.2), '^A0N,20,18', content.qtyLine));
  } else {
    if (content.partNumber) out.push(`^FO${mmToDots(3)},${mmToDots(3)}^A0N,32,28^FD${wholesaleText(content.partNumber)}^FS`);
    (content.leftLines ?? []).slice(0, 4).forEach((line, i) => {
      out.push(`^FO${mmToDots(3)},${mmToDots(3 + 5.2 + 4.2 * i)}^A0N,24,22^FD${wholesaleText(line)}^FS`);
    });
    if (value) out.push(`^FO${mmToDots(56)},${mmToDots(3)}^BY2^BCN,${mmToDots(14)},Y,N,N${zplBarcodeField(value)}^FS`);
    brindlexRightTexts(doc).forEach((text, i) => {
      const font = text.startsWith('(') ? '^A0N,16,14' : '^A0N,18,16';
      out.push(`^FO${mmToDots(56)},${mmToDots(20 + 3.2 * i)}${font}^FD${wholesaleText(text)}^FS`);
    });
  }
  out.push('^XZ');
  return out.join('\n');
}

/** The right column of the split sticker, those present, in print order. */
export function brindlexRightTexts(doc: LabelDocument): string[] {
  const c = doc.wholesaleBrindlex ?? {};
  return [c.mrpMain, c.mrpSub, c.qtyLine, c.packMonthLine, c.packByLine, c.hsnLine].filter(
    (text): text is string => typeof text === 'string' && text.trim() !== '',
  );
}
