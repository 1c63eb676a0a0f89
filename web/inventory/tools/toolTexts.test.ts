import { describe, expect, it } from 'vitest';
import { CSV_NOT_TEXT_MESSAGE } from '../importexport/csvImport';
import { parseCsvText, wrapCsvForExcelDownload } from '../importexport/csvImport';
import { BULK_UPDATE_TEMPLATE_CSV, bulkUpdateResultText, checkImportText, importResultText, readPriceValue, receiveLinesToSend } from './toolTexts';

describe('what the tools send', () => {
  it.each([
    ['', { send: false, message: 'Paste CSV text or choose a file first' }],
    ['name,qty\n ,1\n', { send: false, message: 'Row 2: name is required' }],
    ['brand\nAcme\n', { send: false, message: 'CSV must have a "name" column' }],
    ['name\n', { send: false, message: 'No valid rows found' }],
    ['PK\u0003\u0004name', { send: false, message: CSV_NOT_TEXT_MESSAGE }],
    ['name\nRice\n', { send: true }],
  ])('%j', (text, check) => {
    expect(checkImportText(text)).toEqual(check);
  });

  it('reads values and lines as the cloud expects them', () => {
    expect(importResultText(4, ['Row 3: name is required'])).toBe('Imported 4 product(s). 1 row(s) failed.');
    expect(importResultText(2, [])).toBe('Imported 2 product(s).');
    expect([readPriceValue('5'), readPriceValue('-1'), readPriceValue('abc'), readPriceValue('')]).toEqual([5, null, null, null]);
    expect(
      receiveLinesToSend([
        { itemId: 'a', addQty: '3', cost: '' },
        { itemId: 'b', addQty: '0', cost: '5' },
        { itemId: '', addQty: '2', cost: '' },
        { itemId: 'c', addQty: '1', cost: '12.5' },
      ]),
    ).toEqual([
      { itemId: 'a', addQty: 3, costRupees: null },
      { itemId: 'c', addQty: 1, costRupees: 12.5 },
    ]);
  });
});

describe('the bulk-update sheet', () => {
  it('offers a template that reads back as its header and sample row, tab-separated for Excel', () => {
    const rows = parseCsvText(wrapCsvForExcelDownload(BULK_UPDATE_TEMPLATE_CSV));
    expect(rows).toEqual([
      ['Item ID', 'Product Name', 'Barcode', 'Discount Percentage', 'Discount Amount', 'Opening Stock', 'Date', 'GST', 'Created At'],
      ['', 'Sample product', '8901234567890', '10', '', '50', '2026-04-01', '5', ''],
    ]);
  });

  it.each([
    [[2, [], []], 'Updated 2 item(s).'],
    [[1, ['Row 4: Item ID is required', 'Row 5: a'], ['Row 6: b', 'Row 7: c']], 'Updated 1 item(s). Row 4: Item ID is required Row 5: a Row 6: b'],
  ] as const)('%j reads %j', ([updated, parseErrors, errors], text) => {
    expect(bulkUpdateResultText(updated, parseErrors, errors)).toBe(text);
  });
});
