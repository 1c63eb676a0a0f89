import { describe, expect, it } from 'vitest';
import { DEFAULT_FULL_BARCODE_LABEL_FIELDS, DEFAULT_SMALL_BARCODE_LABEL_FIELDS } from '@/inventory/labels/labelFieldDefaults';
import { decodeTspl, decodeZpl } from './decodeLabels.testkit';
import { buildLabelDocument, type LabelData, type LabelDocument } from './labelDocument';
import { labelSheetRowsFromDocuments, totalBatchLabelCount } from './labelCopies';
import { labelColumnOffsetMm, labelSheetWidthMm, labelVerticalLayout, mmToDots } from './labelGeometry';
import { labelSheetFileName, wholesaleBrindlexScale, buildLabelSheetHtml, buildBatchLabelSheetHtml } from './labelSheetHtml';
import { barcodePrintValue, escapePrinterBarcodeValue, safeLabelText } from './labelText';
import { renderTsplBatch, renderTsplFromDocument, buildTsplTestLabel } from './tspl';
import { buildZplTestLabel, renderZplBatch, renderZplFromDocument } from './zpl';
import { buildStaffLabelBytes } from './staffLabels';

const shirt: LabelData = {
  name: 'Cotton T-Shirt',
  barcode: '8901030865123',
  priceLabel: 'Rate Rs.499/-',
  mrpLabel: '₹650.00',
  productSize: 'M',
  color: 'Blue',
  branding: { shopName: 'Sharma Stores' },
};

describe('geometry', () => {
  it.each([
    [50, 400],
    [26, 208],
    [82, 655],
    [102, 815],
    [52, 416],
  ])('%s mm is %s dots at 203 dpi', (mm, dots) => {
    expect(mmToDots(mm)).toBe(dots);
  });

  it('lays the roll out as two 50 mm stickers with a 2 mm gap', () => {
    expect(labelSheetWidthMm()).toBe(102);
    expect(labelColumnOffsetMm(1)).toBe(52);
  });

  it('shrinks the bars, then the gap, so a crowded small label still fits', () => {
    const crowded = labelVerticalLayout('small', ['normal', 'large', 'normal', 'normal', 'price', 'normal'], '8901030865123');
    expect(crowded.barHeight).toBe(56);
    expect(crowded.barcodeY).toBeGreaterThanOrEqual(crowded.textEnd + 4);
  });
});

describe('the printer test label', () => {
  it('is a small ZPL sticker with the shop name, the product, the price, the code and an EAN-13 under the text', () => {
    const zpl = buildZplTestLabel('My Shop');
    expect(zpl).toContain('^FO10,10^FB380,1,0,C,0^A0N,20,20^FDMy Shop^FS');
    expect(zpl).toContain('^FO105,110^BY2^BEN,62,Y,N^FD8901030865123^FS');
    const [format] = decodeZpl(zpl);
    expect(format).toMatchObject({ printWidth: 815, labelLength: 208, quantity: 1 });
    expect(format!.fields.map((f) => [f.y, f.data])).toEqual([
      [10, 'My Shop'],
      [30, 'Test Product'],
      [54, 'Rs.99'],
      [78, 'Code: 8901030865123'],
      [110, '8901030865123'],
    ]);
    expect(format!.fields[4]!.barcode).toEqual({ type: 'EAN13', height: 62, moduleWidth: 2 });
  });

  it('is the same sticker in TSPL, centred by font width', () => {
    const tspl = buildTsplTestLabel('My Shop');
    expect(tspl).toContain('TEXT 140,30,"3",0,1,1,"Test Product"\r\n');
    const [block] = decodeTspl(tspl);
    expect(block!.size).toBe('102 mm, 26 mm');
    expect(block!.prints).toBe(1);
    expect(block!.texts.map((t) => t.text)).toEqual(['My Shop', 'Test Product', 'Rs.99', 'Code: 8901030865123']);
    expect(block!.barcodes).toEqual([{ x: 105, y: 110, type: 'EAN13', height: 62, readable: 1, narrow: 2, wide: 6, value: '8901030865123' }]);
  });
});

describe('label documents', () => {
  it.each([
    [0, 1],
    [900, 500],
    [3.4, 3],
    [Number.NaN, 1],
  ])('asked for %s copies prints %s', (copies, expected) => {
    expect(buildLabelDocument({ data: shirt, size: 'small', copies }).copies).toBe(expected);
  });

  it('prints the MRP line on full labels only', () => {
    const fields = { ...DEFAULT_FULL_BARCODE_LABEL_FIELDS, showMrp: true };
    const full = buildLabelDocument({ data: { ...shirt, fields }, size: 'full' });
    const small = buildLabelDocument({ data: { ...shirt, fields }, size: 'small' });
    expect(full.lines.map((l) => l.text)).toContain('₹650.00');
    expect(small.lines.map((l) => l.text)).not.toContain('₹650.00');
  });

  it('follows the field switches and their order', () => {
    const doc = buildLabelDocument({ data: { ...shirt, sku: 'TS-M', fields: { ...DEFAULT_SMALL_BARCODE_LABEL_FIELDS, showSku: true } }, size: 'small' });
    expect(doc.lines).toEqual([
      { kind: 'text', text: 'Sharma Stores', emphasis: 'normal' },
      { kind: 'text', text: 'Cotton T-Shirt', emphasis: 'large' },
      { kind: 'text', text: 'Size: M' },
      { kind: 'text', text: 'SKU: TS-M' },
      { kind: 'text', text: 'Rate Rs.499/-', emphasis: 'price' },
    ]);
  });

  it('still prints the barcode of a document with no lines', () => {
    const none = Object.fromEntries(Object.keys(DEFAULT_FULL_BARCODE_LABEL_FIELDS).map((k) => [k, false]));
    const doc = buildLabelDocument({ data: { ...shirt, fields: none }, size: 'small' });
    expect(doc.lines).toEqual([]);
    const [format] = decodeZpl(renderZplFromDocument(doc));
    expect(format!.fields).toHaveLength(1);
    expect(format!.fields[0]!.barcode?.type).toBe('EAN13');
  });
});

describe('copies across the roll', () => {
  it('prints three copies of one small label as two ZPL formats, the second with the left sticker only', () => {
    const doc = buildLabelDocument({ data: shirt, size: 'small', copies: 3 });
    const formats = decodeZpl(renderZplFromDocument(doc));
    expect(formats).toHaveLength(2);
    const xs = (i: number) => formats[i]!.fields.map((f) => f.x);
    expect(xs(0).some((x) => x >= 416)).toBe(true);
    expect(xs(1).every((x) => x < 416)).toBe(true);
    expect(decodeTspl(renderTsplFromDocument(doc))).toHaveLength(2);
  });

  it('pairs the stickers of a batch in order and counts them clamped', () => {
    const a = buildLabelDocument({ data: { ...shirt, name: 'A' }, size: 'small', copies: 1 });
    const b = buildLabelDocument({ data: { ...shirt, name: 'B' }, size: 'small', copies: 2 });
    expect(labelSheetRowsFromDocuments([a, b]).map(([l, r]) => [l.name, r?.name ?? null])).toEqual([
      ['A', 'B'],
      ['B', null],
    ]);
    expect(totalBatchLabelCount([{ copies: 0 }, { copies: 900 }, { copies: 2 }])).toBe(503);
    const names = decodeTspl(renderTsplBatch([a, b])).map((block) => block.texts.filter((t) => t.font === '3' && t.text.length === 1).map((t) => t.text));
    expect(names).toEqual([['A', 'B'], ['B']]);
  });
});

describe('printer-safe text', () => {
  it.each([
    ['₹1,299.00', 40, 'Rs.1,299.00'],
    ['₨ 50\u00a0only', 40, 'Rs. 50 only'],
    ['Café  Crème', 40, 'Cafe Creme'],
    ['A'.repeat(40), 28, `${'A'.repeat(25)}...`],
    ['हिंदी Atta', 40, 'Atta'],
  ])('%j reads %j', (text, max, expected) => {
    expect(safeLabelText(text, max)).toBe(expected);
  });

  it('cuts a 40-character name to 25 characters and "..." on the sticker', () => {
    const name = 'N'.repeat(40);
    const [format] = decodeZpl(renderZplFromDocument(buildLabelDocument({ data: { ...shirt, name }, size: 'small' })));
    expect(format!.fields.map((f) => f.data)).toContain(`${'N'.repeat(25)}...`);
  });

  it('prints ₹1,299.00 as Rs.1,299.00 on both languages', () => {
    const doc = buildLabelDocument({ data: { ...shirt, priceLabel: '₹1,299.00' }, size: 'small' });
    expect(decodeZpl(renderZplFromDocument(doc))[0]!.fields.map((f) => f.data)).toContain('Rs.1,299.00');
    expect(decodeTspl(renderTsplFromDocument(doc))[0]!.texts.map((t) => t.text)).toContain('Rs.1,299.00');
  });
});

describe('barcodes and escaping', () => {
  const zplBarcode = (barcode: string) => {
    const zpl = renderZplFromDocument(buildLabelDocument({ data: { ...shirt, barcode }, size: 'small' }));
    return { zpl, field: decodeZpl(zpl)[0]!.fields.find((f) => f.barcode)! };
  };

  it.each([
    ['8901030865123', 'EAN13'],
    ['890103086512', 'CODE128'],
    [' 8901 0308 65123 ', 'EAN13'],
  ])('%j prints as %s', (barcode, type) => {
    const { field } = zplBarcode(barcode);
    expect(field.barcode?.type).toBe(type);
    expect(field.data).toBe(barcode.replace(/\s/g, ''));
  });

  it('cuts the printed value to 64 characters', () => {
    expect(barcodePrintValue('X'.repeat(70))).toHaveLength(64);
  });

  it.each([
    ['AB^12', '^FH^FDAB_5E12^FS'],
    ['A~B_C', '^FH^FDA_7EB_5FC^FS'],
    ['A\\B"C', '^FDA\\B"C^FS'],
  ])('ZPL barcode data %j travels as %j and decodes back', (barcode, expected) => {
    const { zpl, field } = zplBarcode(barcode);
    expect(zpl).toContain(expected);
    expect(field.data).toBe(barcode);
  });

  it('escapes backslashes and quotes in TSPL barcode values only', () => {
    expect(escapePrinterBarcodeValue('A\\B"C')).toBe('A\\\\B\\"C');
    const tspl = renderTsplFromDocument(buildLabelDocument({ data: { ...shirt, barcode: 'A\\B"C' }, size: 'small' }));
    expect(tspl).toContain('"A\\\\B\\"C"\r\n');
    expect(decodeTspl(tspl)[0]!.barcodes[0]!.value).toBe('A\\B"C');
  });

  it.each([
    ['TSPL drops double quotes', 'The "Best" Shirt', (doc: LabelDocument) => decodeTspl(renderTsplFromDocument(doc))[0]!.texts.map((t) => t.text), 'The Best Shirt'],
    ['ZPL drops "^" and "~"', 'Shirt^XZ~JA', (doc: LabelDocument) => decodeZpl(renderZplFromDocument(doc))[0]!.fields.map((f) => f.data), 'ShirtXZJA'],
  ])('%s from names', (_name, name, read, expected) => {
    expect(read(buildLabelDocument({ data: { ...shirt, name }, size: 'small' }))).toContain(expected);
  });
});

describe('staff attendance labels', () => {
  it('prints one full label per member in the label printer\'s language', () => {
    const staff = [
      { name: 'Ravi Kumar', barcode: 'STAFF-001', roleTitle: 'Cashier', phone: '9876543210' },
      { name: 'Asha Rao', barcode: 'STAFF-002' },
    ];
    const zpl = decodeZpl(buildStaffLabelBytes('ZPL', staff, 'Sharma Stores'));
    expect(zpl).toHaveLength(1);
    expect(zpl[0]!.labelLength).toBe(655);
    expect(zpl[0]!.fields.map((f) => f.data)).toEqual(expect.arrayContaining(['Cashier 9876543210', 'STAFF-001', 'STAFF-002']));
    const tspl = decodeTspl(buildStaffLabelBytes('TSPL', staff, 'Sharma Stores'));
    expect(tspl[0]!.barcodes.map((b) => [b.type, b.value, b.wide])).toEqual([
      ['128', 'STAFF-001', 8],
      ['128', 'STAFF-002', 8],
    ]);
  });
});

describe('HTML label sheets', () => {
  it('escapes text, counts labels and names the download', () => {
    const html = buildLabelSheetHtml('small', { ...shirt, name: '<b>Shirt</b>' }, 3);
    expect(html).not.toContain('<b>Shirt</b>');
    expect(html).toContain('&lt;b&gt;Shirt&lt;/b&gt;');
    expect(html).toContain('3 labels · 2 per row on a continuous sticker roll. Choose the label printer, turn off headers and footers.');
    expect(html.match(/class="label-row"/g)).toHaveLength(2);
    expect(html).toContain('@page{size:102mm 26mm;margin:0}');
    const batch = buildBatchLabelSheetHtml('small', [{ copies: 1, data: shirt }]);
    expect(batch).toContain('<title>Barcode labels x1</title>');
    expect(batch).toContain('1 label across 1 item · 2 per row');
    expect(labelSheetFileName('Cotton T-Shirt (Blue)', 'small', 3)).toBe('Cotton-T-Shirt-Blue-small-3.html');
    expect(labelSheetFileName('।।', 'full', 1)).toBe('label-full-1.html');
  });

  const wholesale = (content: LabelDocument['wholesaleBrindlex'], heightMm = 40): LabelDocument => ({
    ...buildLabelDocument({ data: shirt, size: 'full' }),
    widthMm: 100,
    heightMm,
    template: 'wholesale_brindlex_split',
    wholesaleBrindlex: content,
  });

  it.each([
    ['a crowded sticker shrinks to its floor', wholesale({ partNumber: 'P-1', leftLines: ['a', 'b', 'c', 'd'], mrpMain: 'MRP 1', mrpSub: 's', qtyLine: 'q', packMonthLine: 'm', packByLine: 'b', hsnLine: 'h' }, 20), 0.76],
    ['a sparse sticker grows to its ceiling', wholesale({ partNumber: 'P-1' }, 60), 1.28],
  ])('the wholesale scale: %s', (_name, doc, expected) => {
    expect(wholesaleBrindlexScale(doc)).toBe(expected);
  });

  it('renders the wholesale sticker one to a format in both languages', () => {
    const doc = { ...wholesale({ partNumber: 'P-77', leftLines: ['Brake pad'], mrpMain: 'MRP Rs.450' }), copies: 2 };
    const zpl = decodeZpl(renderZplBatch([doc]));
    expect(zpl).toHaveLength(2);
    expect(zpl[0]).toMatchObject({ printWidth: 799, labelLength: 320 });
    expect(zpl[0]!.fields.map((f) => f.data)).toEqual(['P-77', 'Brake pad', '8901030865123', 'MRP Rs.450']);
    const tspl = decodeTspl(renderTsplBatch([doc]));
    expect(tspl.map((b) => b.size)).toEqual(['100 mm, 40 mm', '100 mm, 40 mm']);
    expect(tspl[0]!.barcodes[0]).toMatchObject({ type: '128', narrow: 2, wide: 4 });
  });
});
