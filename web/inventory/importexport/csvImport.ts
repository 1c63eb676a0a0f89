/**
 * Spreadsheet text the shop pastes or loads: Excel's own CSV quirks (byte-order mark, a "sep="
 * first line, semicolons or tabs in some locales) read the same as a plain comma file.
 */
import { inventoryFieldsForSectors, usesSizeColorMatrix } from '../sectors/sectorCapabilities';

export const INVENTORY_BULK_IMPORT_MAX_ROWS = 1000;
export const INVENTORY_BULK_IMPORT_LIMIT_ERROR = 'Maximum 1000 rows per import';
export const CSV_NOT_TEXT_MESSAGE = 'This file is not a CSV file. In Excel choose Save As → CSV UTF-8, then choose it again.';

const BOM = '\uFEFF';

/** Drops a leading byte-order mark and an Excel "sep=;" first line. */
export function stripExcelCsvPreamble(text: string): string {
  const body = text.startsWith(BOM) ? text.slice(1) : text;
  return body.replace(/^sep=.[ ]*\r?\n/i, '');
}

/** Tab when it is at least as common as either other, else semicolon when it beats the comma. */
export function detectCsvDelimiter(line: string): string {
  let c = 0;
  let s = 0;
  let t = 0;
  for (const ch of line) {
    if (ch === ',') c += 1;
    else if (ch === ';') s += 1;
    else if (ch === '\t') t += 1;
  }
  if (t > 0 && t >= s && t >= c) return '\t';
  if (s > c) return ';';
  return ',';
}

/** One line into cells: quotes switch quoting, "" inside quotes is one quote, cells trimmed. */
export function parseCsvLine(line: string, delimiter: string): string[] {
  const cells: string[] = [];
  let cell = '';
  let quoted = false;
  for (let i = 0; i < line.length; i += 1) {
    const ch = line.charAt(i);
    if (ch === '"') {
      if (quoted && line.charAt(i + 1) === '"') {
        cell += '"';
        i += 1;
      } else quoted = !quoted;
    } else if (ch === delimiter && !quoted) {
      cells.push(cell.trim());
      cell = '';
    } else cell += ch;
  }
  cells.push(cell.trim());
  return cells;
}

/**
 * Rows of cells. A line loses its spaces at either end but keeps its tabs: in a
 * tab-separated file a leading tab is an empty first cell, not padding.
 */
export function parseCsvText(text: string): string[][] {
  const lines = stripExcelCsvPreamble(text)
    .split(/\r?\n/)
    .map((line) => line.replace(/^ +| +$/g, '').replace(/\r$/, ''))
    .filter((line) => line.trim() !== '');
  if (lines.length === 0) return [];
  const delimiter = detectCsvDelimiter(lines[0] ?? '');
  return lines.map((line) => parseCsvLine(line, delimiter));
}

type TextField =
  | 'name' | 'brand' | 'category' | 'subCategory' | 'unit' | 'supplier' | 'description' | 'variant' | 'size' | 'color'
  | 'sku' | 'barcode' | 'expiryDate' | 'batch' | 'serial' | 'weight' | 'itemId' | 'openingStockDate';
type PlainNumberField = 'quantity' | 'sellRupees' | 'costRupees' | 'reorderLevel';
type CommaNumberField = 'discountPercent' | 'discountAmount' | 'openingStock' | 'gstRatePercent';
type ImportField = TextField | PlainNumberField | CommaNumberField | 'ignored';

export type InventoryImportRow = { name: string } & Partial<Record<Exclude<TextField, 'name'>, string>> &
  Partial<Record<PlainNumberField | CommaNumberField, number>>;

const HEADER_FIELDS: Readonly<Record<string, ImportField>> = {
  name: 'name', product: 'name', 'product name': 'name',
  brand: 'brand', category: 'category', subcategory: 'subCategory', 'sub category': 'subCategory',
  unit: 'unit', supplier: 'supplier', description: 'description', desc: 'description',
  variant: 'variant', size: 'size', color: 'color', colour: 'color', sku: 'sku',
  qty: 'quantity', quantity: 'quantity', stock: 'quantity',
  price: 'sellRupees', sell: 'sellRupees', 'sell price': 'sellRupees', mrp: 'sellRupees',
  cost: 'costRupees', barcode: 'barcode', reorder: 'reorderLevel', 'reorder level': 'reorderLevel',
  expiry: 'expiryDate', 'expiry date': 'expiryDate', batch: 'batch', serial: 'serial', weight: 'weight',
  'item id': 'itemId', itemid: 'itemId',
  'discount percentage': 'discountPercent', 'discount percent': 'discountPercent', 'discount %': 'discountPercent',
  'discount amount': 'discountAmount', 'opening stock': 'openingStock',
  'opening stock date': 'openingStockDate', date: 'openingStockDate',
  gst: 'gstRatePercent', 'gst %': 'gstRatePercent', 'created at': 'ignored',
};
const PLAIN_NUMBERS: ReadonlySet<string> = new Set(['quantity', 'sellRupees', 'costRupees', 'reorderLevel']);
const COMMA_NUMBERS: ReadonlySet<string> = new Set(['discountPercent', 'discountAmount', 'openingStock', 'gstRatePercent']);

/** "Product_Name" → name; unknown headers are null. */
export function importFieldForHeader(header: string): ImportField | null {
  return HEADER_FIELDS[header.trim().toLowerCase().replace(/_/g, ' ')] ?? null;
}

export interface CsvImportResult {
  items: InventoryImportRow[];
  errors: string[];
}

/** Header row plus data rows into import rows; a blank name is "Row <n>: name is required" (header is row 1). */
export function csvRowsToImport(rows: readonly (readonly string[])[]): CsvImportResult {
  if (rows.length === 0) return { items: [], errors: ['File is empty'] };
  const fields = (rows[0] ?? []).map(importFieldForHeader);
  if (!fields.includes('name')) return { items: [], errors: ['CSV must have a "name" column'] };
  const items: InventoryImportRow[] = [];
  const errors: string[] = [];
  rows.slice(1).forEach((cells, index) => {
    const row: Record<string, string | number> = {};
    fields.forEach((field, column) => {
      const cell = (cells[column] ?? '').trim();
      if (!field || field === 'ignored' || cell === '') return;
      if (PLAIN_NUMBERS.has(field)) row[field] = Number(cell);
      else if (COMMA_NUMBERS.has(field)) {
        const n = Number(cell.replace(/,/g, ''));
        if (Number.isFinite(n)) row[field] = n;
      } else row[field] = cell;
    });
    const name = typeof row.name === 'string' ? row.name : '';
    if (name === '') {
      errors.push(`Row ${index + 2}: name is required`);
      return;
    }
    items.push(row as InventoryImportRow);
  });
  return { items, errors };
}

/** Zip (.xlsx), old Excel and NUL bytes mean the shop picked a workbook, not a CSV. */
export function looksLikeBinaryFile(bytes: Uint8Array): boolean {
  const starts = (sig: readonly number[]) => sig.every((b, i) => bytes[i] === b);
  if (starts([0x50, 0x4b, 0x03, 0x04]) || starts([0xd0, 0xcf, 0x11, 0xe0])) return true;
  return bytes.includes(0);
}

/** Pasted text gets the same check: a NUL or a zip start never came from a spreadsheet's CSV. */
export function looksLikeBinaryText(text: string): boolean {
  return text.includes('\u0000') || text.startsWith('PK\u0003\u0004');
}

const BASE_COLUMNS = [
  'name', 'brand', 'category', 'sub category', 'unit', 'supplier', 'description', 'variant', 'colour', 'sku',
  'quantity', 'sell price', 'cost', 'barcode', 'reorder level',
] as const;
const FIELD_COLUMNS: Readonly<Record<string, string>> = { expiryDate: 'expiry date', batch: 'batch', serial: 'serial', weight: 'weight' };
const BULK_UPDATE_COLUMNS = ['Item ID', 'Discount Percentage', 'Discount Amount', 'Opening Stock', 'Date', 'GST', 'Created At'];

function sectorList(sectors?: readonly string[] | null): string[] {
  return sectors && sectors.length > 0 ? [...sectors] : ['GENERAL'];
}

/** The import template's columns for the shop's trades. */
export function templateHeadersForSectors(sectors?: readonly string[] | null): string[] {
  const list = sectorList(sectors);
  const headers: string[] = BASE_COLUMNS.map((c) => (c === 'variant' && usesSizeColorMatrix(list) ? 'size' : c));
  for (const field of inventoryFieldsForSectors(list)) {
    const column = FIELD_COLUMNS[field];
    if (column && !headers.includes(column)) headers.push(column);
  }
  for (const column of BULK_UPDATE_COLUMNS) {
    if (!headers.some((h) => h.toLowerCase() === column.toLowerCase())) headers.push(column);
  }
  return headers;
}

type SampleRow = Readonly<Record<string, string>>;

function sampleValues(list: readonly string[]): readonly SampleRow[] {
  const first = list[0] ?? 'GENERAL';
  if (first === 'GROCERY' || first === 'PHARMACY') {
    return [
      { name: 'Basmati Rice', brand: 'Royal Harvest', category: 'staples', 'sub category': 'rice', unit: 'kg', variant: '5kg', quantity: '20', 'sell price': '450', cost: '400', 'reorder level': '10', 'expiry date': '2026-12-31' },
      { name: 'Sunflower Oil', brand: 'Golden Drop', category: 'staples', 'sub category': 'oil', unit: 'L', variant: '1L', quantity: '15', 'sell price': '180', cost: '155', 'reorder level': '5' },
    ];
  }
  if (first === 'ELECTRONICS') {
    return [{ name: 'Wireless Earbuds', brand: 'SoundMax', category: 'accessories', unit: 'pcs', variant: 'Black', sku: 'SOUNDMAX-EB-01', quantity: '8', 'sell price': '1499', cost: '1100', 'reorder level': '3' }];
  }
  if (usesSizeColorMatrix(list)) {
    const tee = { name: 'Cotton T-Shirt', brand: 'Local', category: 'men', 'sub category': 'tshirts', unit: 'pcs', colour: 'Black', 'sell price': '899', cost: '650', 'reorder level': '5' };
    return [{ ...tee, quantity: '10', size: 'M' }, { ...tee, quantity: '8', size: 'L' }];
  }
  return [{ name: 'General Item', brand: 'Store brand', category: 'general', unit: 'pcs', variant: 'Standard', quantity: '25', 'sell price': '199', cost: '120', 'reorder level': '5' }];
}

/** Sample rows placed under the template's columns; a value with no column is left out. */
export function sampleRowsForSectors(sectors?: readonly string[] | null): string[][] {
  const list = sectorList(sectors);
  const headers = templateHeadersForSectors(list);
  return sampleValues(list).map((row) => headers.map((h) => row[h] ?? ''));
}

function quoteIfNeeded(cell: string, special: RegExp): string {
  return special.test(cell) ? `"${cell.replace(/"/g, '""')}"` : cell;
}

/**
 * A comma CSV rewritten as Excel opens it cleanly whatever the locale: tab separated, CR LF,
 * with a byte-order mark so the rupee sign and Hindi names keep their letters.
 */
export function wrapCsvForExcelDownload(csvText: string): string {
  const body = stripExcelCsvPreamble(csvText).replace(/\r\n/g, '\n').trimEnd();
  if (body === '') return `${BOM}\r\n`;
  const lines = body
    .split('\n')
    .filter((line) => line.trim() !== '')
    .map((line) => parseCsvLine(line, ',').map((cell) => quoteIfNeeded(cell, /[\t"\r\n]/)).join('\t'));
  return `${BOM}${lines.join('\r\n')}\r\n`;
}

/** A CSV cell: quoted when it holds a quote, comma or line break. */
export function csvCell(value: string): string {
  return quoteIfNeeded(value, /[",\r\n]/);
}

/** The CSV template as text, ready to save. */
export function csvTemplateText(sectors?: readonly string[] | null): string {
  const rows = [templateHeadersForSectors(sectors), ...sampleRowsForSectors(sectors)];
  return wrapCsvForExcelDownload(rows.map((row) => row.map((c) => (c.includes(',') ? `"${c.replace(/"/g, '""')}"` : c)).join(',')).join('\n') + '\n');
}

/** Saves a file through the page's download (the desktop shell puts it in Downloads without overwriting). */
export function saveBlobFile(blob: Blob, fileName: string): void {
  const url = URL.createObjectURL(blob);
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

export const CSV_TEMPLATE_FILE_NAME = 'inventory-import-template.csv';

export function downloadCsvTemplate(sectors?: readonly string[] | null): void {
  saveBlobFile(new Blob([csvTemplateText(sectors)], { type: 'text/csv;charset=utf-8' }), CSV_TEMPLATE_FILE_NAME);
}
