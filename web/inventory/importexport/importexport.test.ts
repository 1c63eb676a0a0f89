import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { readInventoryItem, type InventoryItem } from '../records/inventoryItem';
import importCases from './importCases.json';
import {
  csvRowsToImport,
  csvTemplateText,
  detectCsvDelimiter,
  looksLikeBinaryFile,
  parseCsvLine,
  parseCsvText,
  sampleRowsForSectors,
  templateHeadersForSectors,
  wrapCsvForExcelDownload,
} from './csvImport';
import { barcodeExportCsv, duplicateNameGroups, mergeResultText } from './inventoryExport';

describe('reading CSV text', () => {
  it.each([
    ['\uFEFFsep=;\r\nname;qty\r\nRice;5\r\n', [['name', 'qty'], ['Rice', '5']]],
    ['name\tbrand\r\n\tAcme\r\n', [['name', 'brand'], ['', 'Acme']]],
    ['  name , qty \n\n   \nA,"1, 2"\n', [['name', 'qty'], ['A', '1, 2']]],
    ['', []],
    ['\uFEFF', []],
  ])('%j', (text, rows) => {
    expect(parseCsvText(text)).toEqual(rows);
  });

  it.each([
    ['a,b;c;d', ';'],
    ['a\tb,c', '\t'],
    ['a;b,c,d', ','],
    ['plain', ','],
  ])('delimiter of %j is %j', (line, delimiter) => {
    expect(detectCsvDelimiter(line)).toBe(delimiter);
  });

  it('keeps a quoted comma and reads doubled quotes as one', () => {
    expect(parseCsvLine('x,"a, ""b""", y', ',')).toEqual(['x', 'a, "b"', 'y']);
  });

  it('refuses zip, old Excel and NUL-bearing files', () => {
    expect(looksLikeBinaryFile(new Uint8Array([0x50, 0x4b, 0x03, 0x04, 1]))).toBe(true);
    expect(looksLikeBinaryFile(new Uint8Array([0xd0, 0xcf, 0x11, 0xe0]))).toBe(true);
    expect(looksLikeBinaryFile(new TextEncoder().encode('name\0x'))).toBe(true);
    expect(looksLikeBinaryFile(new TextEncoder().encode('name,qty\nचावल,1\n'))).toBe(false);
  });
});

describe('import rows', () => {
  it('maps the header vocabulary and reads numbers as the cloud expects', () => {
    const rows = parseCsvText('Product_Name,MRP,Created At,Discount %,foo,qty\nTee,899,2026-01-01,"1,250",z,abc\n');
    const { items, errors } = csvRowsToImport(rows);
    expect(errors).toEqual([]);
    expect(items).toEqual([{ name: 'Tee', sellRupees: 899, discountPercent: 1250, quantity: NaN }]);
  });

  it.each([
    ['name,qty\nA,1\n ,2\nB,3\n', 2, ['Row 3: name is required']],
    ['name\tbrand\r\n\tAcme\r\n', 0, ['Row 2: name is required']],
    ['brand,qty\nAcme,1\n', 0, ['CSV must have a "name" column']],
  ])('%j gives %i items', (text, count, errors) => {
    const result = csvRowsToImport(parseCsvText(text));
    expect(result.items).toHaveLength(count);
    expect(result.errors).toEqual(errors);
  });

  it('an empty file says so', () => {
    expect(csvRowsToImport([])).toEqual({ items: [], errors: ['File is empty'] });
  });

  it('reads the shared cases the stand-in reads', () => {
    for (const c of importCases.cases) {
      const result = csvRowsToImport(parseCsvText(c.csv));
      expect(result.items.map((i) => i.name), c.csv).toEqual(c.names);
      expect(result.errors, c.csv).toEqual(c.errors);
    }
  });

  it('never throws on garbage and names only rows that exist', () => {
    const chars = fc.constantFrom('a', 'b', ',', ';', '"', '\r', '\n', '\t', '\uFEFF', '\0', ' ');
    fc.assert(
      fc.property(fc.array(chars, { maxLength: 80 }).map((a) => `name,qty\n${a.join('')}`), (text) => {
        const rows = parseCsvText(text);
        const { items, errors } = csvRowsToImport(rows);
        for (const error of errors) {
          const n = Number(/^Row (\d+):/.exec(error)?.[1]);
          expect(n).toBeGreaterThanOrEqual(2);
          expect(n).toBeLessThanOrEqual(rows.length);
        }
        expect(items.length + errors.length).toBe(Math.max(0, rows.length - 1));
      }),
    );
  });
});

describe('templates', () => {
  it('put the trade columns in place', () => {
    expect(templateHeadersForSectors(['CLOTHING'])[7]).toBe('size');
    const pharmacy = templateHeadersForSectors(['PHARMACY']);
    expect(pharmacy.slice(15, 18)).toEqual(['batch', 'expiry date', 'Item ID']);
    expect(templateHeadersForSectors([])).toEqual(templateHeadersForSectors(['GENERAL']));
    expect(templateHeadersForSectors(['GENERAL']).at(-1)).toBe('Created At');
  });

  it('places sample values under their columns and drops those without one', () => {
    const headers = templateHeadersForSectors(['CLOTHING']);
    const [m, l] = sampleRowsForSectors(['CLOTHING']);
    expect(m?.[headers.indexOf('size')]).toBe('M');
    expect(l?.[headers.indexOf('quantity')]).toBe('8');
    const general = sampleRowsForSectors(['GENERAL']);
    expect(general[0]?.length).toBe(templateHeadersForSectors(['GENERAL']).length);
    // GROCERY has an expiry column; a pharmacy list starting with grocery rows keeps it.
    const grocery = templateHeadersForSectors(['GROCERY']);
    expect(sampleRowsForSectors(['GROCERY'])[0]?.[grocery.indexOf('expiry date')]).toBe('2026-12-31');
  });

  it('the CSV template reads back as its own import', () => {
    const { items, errors } = csvRowsToImport(parseCsvText(csvTemplateText(['GROCERY'])));
    expect(errors).toEqual([]);
    expect(items.map((i) => i.name)).toEqual(['Basmati Rice', 'Sunflower Oil']);
  });
});

describe('Excel wrapping', () => {
  it('turns a comma CSV into tab-separated text that reads back', () => {
    const wrapped = wrapCsvForExcelDownload('a,b\n"x\ty",z\n');
    expect(wrapped).toBe('\uFEFFa\tb\r\n"x\ty"\tz\r\n');
    expect(parseCsvText(wrapped)).toEqual([['a', 'b'], ['x\ty', 'z']]);
    expect(wrapCsvForExcelDownload(' \n')).toBe('\uFEFF\r\n');
  });
});

function item(over: Record<string, unknown>): InventoryItem {
  const read = readInventoryItem({ id: 'i1', name: 'X', quantity: 1, ...over });
  if (!read) throw new Error('fixture');
  return read;
}

describe('barcode export and merge groups', () => {
  it('quotes, groups the rupees in one cell and keeps a broken line on one row', () => {
    const labels = { category: () => null, subCategory: () => null };
    const { text, count } = barcodeExportCsv(
      [item({ name: 'Tee, "Pro"', barcode: '111', sellPaise: '125000' }), item({ name: 'Two\nlines', barcode: '222' }), item({ name: 'No code' })],
      labels,
    );
    expect(count).toBe(2);
    expect(text.startsWith('\uFEFFname\tsize\tbarcode\tprice')).toBe(true);
    const lines = text.split('\r\n');
    expect(lines[1]).toBe('"Tee, ""Pro"""\t\t111\t₹1,250\t1\t\t\t');
    expect(lines[2]?.startsWith('Two lines\t')).toBe(true);
    expect(lines).toHaveLength(4);
  });

  it('groups names trimmed and ignoring case', () => {
    const groups = duplicateNameGroups([item({ id: 'a', name: ' Rice ' }), item({ id: 'b', name: 'RICE' }), item({ id: 'c', name: 'Dal' })]);
    expect(groups).toHaveLength(1);
    expect(groups[0]?.items.map((i) => i.id)).toEqual(['a', 'b']);
    expect(mergeResultText(1, 5, true)).toBe('Merged 1 duplicate(s). Combined 5 extra units into stock.');
    expect(mergeResultText(1, 5, false)).toBe('Merged 1 duplicate(s).');
  });
});
