import { describe, expect, it } from 'vitest';
import { autopilotRunText } from './autopilot';
import { gstReturnFileName, gstSummaryCsvFileName } from './gstFiles';
import { readHsnSacCode } from './hsnSac';
import { preflightConfirmText, preflightSummary } from './preflight';
import { gstSummaryCells, gstSummaryCsvRows, gstSummaryIsEmpty } from './gstSummary';

describe('readHsnSacCode', () => {
  it.each([
    ['61-09', '6109'],
    [' 6109 ', '6109'],
    ['998314', '998314'],
    ['6103 4200', '61034200'],
    ['610', null],
    ['123456789', null],
    ['', null],
    ['HSN', null],
  ])('%j → %j', (text, code) => {
    expect(readHsnSacCode(text)).toBe(code);
  });
});

describe('GST file names', () => {
  it.each([
    ['GSTR1', '08AAAPS0000A1ZP', '112026', 'JSON', 'GSTR1_08AAAPS0000A1ZP_112026.json'],
    ['GSTR3B', '08AAAPS0000A1ZP', '112026', 'PDF', 'GSTR3B_08AAAPS0000A1ZP_112026.pdf'],
    ['GSTR9', '08AAAPS0000A1ZP', '032027', 'XLSX', 'GSTR9_08AAAPS0000A1ZP_032027.xlsx'],
    ['GSTR1', null, '112026', 'JSON', 'GSTR1_GSTIN_112026.json'],
    ['GSTR1', '  ', '112026', 'JSON', 'GSTR1_GSTIN_112026.json'],
  ] as const)('%s %s %s %s', (type, gstin, period, format, name) => {
    expect(gstReturnFileName(type, gstin, period, format)).toBe(name);
  });

  it.each([
    ['GSTR1', '2026-11', 'gstr1-2026-11.csv'],
    ['GSTR 2', '2026-11', 'gstr-2-2026-11.csv'],
  ])('summary CSV %s %s', (type, key, name) => {
    expect(gstSummaryCsvFileName(type, key)).toBe(name);
  });
});

describe('preflightConfirmText', () => {
  const msgs = (prefix: string, n: number) => Array.from({ length: n }, (_, i) => ({ message: `${prefix} ${i + 1}` }));

  it('lists five of seven messages, blockers first, and counts the rest', () => {
    expect(preflightConfirmText({ label: 'GSTR-1 (Outward sales)', blockers: msgs('Blocker', 2), warnings: msgs('Warning', 5) })).toBe(
      [
        'Pre-flight found 2 blockers, 5 warnings for GSTR-1 (Outward sales):',
        '',
        '• Blocker 1',
        '• Blocker 2',
        '• Warning 1',
        '• Warning 2',
        '• Warning 3',
        '• …and 2 more',
        '',
        'Download anyway? Fix these before portal filing.',
      ].join('\n'),
    );
  });

  it('shows every message when there are five or fewer', () => {
    const text = preflightConfirmText({ label: 'GSTR-3B (Monthly return)', blockers: [], warnings: msgs('Warning', 1) });
    expect(text.split('\n')).toEqual([
      'Pre-flight found 1 warning for GSTR-3B (Monthly return):',
      '',
      '• Warning 1',
      '',
      'Download anyway? Fix these before portal filing.',
    ]);
  });

  it.each([
    [1, 0, '1 blocker'],
    [0, 2, '2 warnings'],
    [1, 1, '1 blocker, 1 warning'],
    [3, 2, '3 blockers, 2 warnings'],
    [0, 0, ''],
  ])('summary of %i blockers and %i warnings', (b, w, text) => {
    expect(preflightSummary(b, w)).toBe(text);
  });
});

describe('autopilotRunText', () => {
  it.each([
    [{ skipped: true, message: 'Autopilot is off for this organisation.' }, 'Autopilot is off for this organisation.'],
    [{ skipped: true, reason: 'no valid gstin' }, 'Autopilot skipped: set a valid GSTIN in invoice settings before running.'],
    [{ skipped: true, reason: 'disabled' }, 'Autopilot skipped: disabled'],
    [{ skipped: true }, 'Autopilot skipped: unknown reason'],
    [{ skipped: false, periodKey: '2026-11', outcome: 'FROZEN' }, 'Autopilot finished for 2026-11 — FROZEN'],
    [{}, 'Autopilot finished for period — done'],
    [
      { periodKey: '2026-11', outcome: 'EXPORTED', actions: ['draft GSTR1', 'draft GSTR3B', 'freeze GSTR1', 'freeze GSTR3B', 'export GSTR1'] },
      'Autopilot finished for 2026-11 — EXPORTED (draft GSTR1, draft GSTR3B, freeze GSTR1, freeze GSTR3B)',
    ],
  ])('%j', (answer, text) => {
    expect(autopilotRunText(answer)).toBe(text);
  });
});

describe('GST summary rows', () => {
  const summary = {
    returnType: 'GSTR1',
    periodKey: '2026-11',
    rows: [
      { id: 'b2b', label: 'B2B invoices', indent: 1, count: 2, taxablePaise: '110000', cgstPaise: '9000', sgstPaise: '9000', igstPaise: '1200', cessPaise: '0', totalTaxPaise: '19200', invoiceValuePaise: '129200' },
      { id: 'credit-notes', label: 'Credit notes', indent: 1, count: 0, taxablePaise: '0', deductFromTotal: true },
      { id: 'total', label: 'Total', indent: 0, count: 2, taxablePaise: '110000', invoiceValuePaise: '129200' },
    ],
  };

  it('shows "− " before deducted rows and "—" for nothing', () => {
    expect(gstSummaryCells(summary.rows[1]!)).toEqual(['− Credit notes', '—', '—', '—', '—', '—', '—', '—', '—']);
    expect(gstSummaryCells(summary.rows[0]!)[0]).toBe('B2B invoices');
    expect(gstSummaryCells(summary.rows[0]!)[1]).toBe('2');
    expect(gstSummaryCells(summary.rows[0]!)[5]).toBe('₹12');
  });

  it('writes the CSV with indented labels and rupee amounts', () => {
    expect(gstSummaryCsvRows(summary)).toEqual([
      ['Description', 'Count', 'Taxable', 'SGST', 'CGST', 'IGST', 'Cess', 'Total Tax', 'Invoice Value'],
      ['  B2B invoices', '2', '1100.00', '90.00', '90.00', '12.00', '0.00', '192.00', '1292.00'],
      ['  Credit notes', '0', '0.00', '0.00', '0.00', '0.00', '0.00', '0.00', '0.00'],
      ['Total', '2', '1100.00', '0.00', '0.00', '0.00', '0.00', '0.00', '1292.00'],
    ]);
  });

  it.each([
    [summary, false],
    [{ ...summary, rows: [{ id: 'total', label: 'Total', count: 0, taxablePaise: '0', invoiceValuePaise: '0' }] }, true],
    [{ ...summary, rows: [] }, true],
  ])('empty %#', (s, empty) => {
    expect(gstSummaryIsEmpty(s)).toBe(empty);
  });
});
