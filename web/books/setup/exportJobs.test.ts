import { describe, expect, it } from 'vitest';
import {
  exportDownloadable,
  exportJobStatusLine,
  exportJobTitle,
  exportPeriodLine,
  exportQueuedText,
  exportRequest,
} from './exportJobs';

const NOW = Date.parse('2026-12-17T10:00:00.000Z');

describe('export jobs', () => {
  it.each([
    [{ exportType: 'TRIAL_BALANCE', format: 'PDF', templateId: 'STANDARD' }, 'TRIAL BALANCE · PDF'],
    [{ exportType: 'PROFIT_AND_LOSS', format: 'XLSX', templateId: 'CA_PACKAGE' }, 'PROFIT AND LOSS · XLSX · CA'],
  ])('titles %j', (job, text) => expect(exportJobTitle(job)).toBe(text));

  it.each([
    [{ status: 'COMPLETED', fileName: 'tb.pdf', byteSize: 512 }, 'COMPLETED · tb.pdf · 512 B'],
    [{ status: 'COMPLETED', fileName: 'tb.csv', byteSize: 1536 }, 'COMPLETED · tb.csv · 1.5 KB'],
    [{ status: 'COMPLETED', fileName: 'pack.pdf', byteSize: 2_097_152 }, 'COMPLETED · pack.pdf · 2.0 MB'],
    [{ status: 'FAILED', fileName: null, byteSize: null }, 'FAILED'],
  ])('status line %j', (job, text) => expect(exportJobStatusLine(job)).toBe(text));

  it.each([
    [{ status: 'COMPLETED', retentionUntil: '2027-12-17T10:00:00.000Z' }, true],
    [{ status: 'COMPLETED', retentionUntil: '2026-12-17T09:59:59.000Z' }, false],
    [{ status: 'FAILED', retentionUntil: '2027-12-17T10:00:00.000Z' }, false],
  ])('downloadable %j', (job, yes) => expect(exportDownloadable(job, NOW)).toBe(yes));

  it('names the period shown', () => {
    const tail = ' · XLSX opens in Excel (HTML table). GSTR JSON remains under GST & Tax → Export.';
    expect(exportPeriodLine({ gstPeriod: '122026', periodKey: '2026-12' })).toBe(`Period: 2026-12${tail}`);
    expect(exportPeriodLine({ gstPeriod: '122026', periodKey: '' })).toBe(`Period: 122026${tail}`);
    expect(exportPeriodLine({ gstPeriod: '', periodKey: '' })).toBe(`Period: all dates${tail}`);
  });

  it('sends the periods chosen and the code of the two ledger types, which must not be blank', () => {
    const period = { gstPeriod: '122026', periodKey: '2026-12' };
    expect(exportRequest({ exportType: 'TRIAL_BALANCE', format: 'PDF', templateId: 'STANDARD', code: 'CASH' }, period)).toEqual({
      body: { exportType: 'TRIAL_BALANCE', format: 'PDF', templateId: 'STANDARD', parameters: { gstPeriod: '122026', periodKey: '2026-12' } },
    });
    expect(exportRequest({ exportType: 'LEDGER', format: 'CSV', templateId: 'STANDARD', code: ' cash ' }, { gstPeriod: '', periodKey: '' })).toEqual({
      body: { exportType: 'LEDGER', format: 'CSV', templateId: 'STANDARD', parameters: { accountCode: 'CASH' } },
    });
    expect(exportRequest({ exportType: 'PARTY_LEDGER', format: 'CSV', templateId: 'STANDARD', code: '  ' }, period)).toEqual({
      error: 'Enter the party ledger code',
    });
  });

  it('reports a made job, and a failed one with its reason', () => {
    expect(exportQueuedText({ status: 'COMPLETED', fileName: 'trial-balance.pdf', exportType: 'TRIAL_BALANCE' })).toEqual({
      ok: true,
      text: 'Export ready — trial-balance.pdf.',
    });
    expect(exportQueuedText({ status: 'FAILED', exportType: 'GST_REGISTER', errorMessage: 'GST registers cannot be exported from the books yet' })).toEqual({
      ok: false,
      text: 'GST registers cannot be exported from the books yet',
    });
    expect(exportQueuedText({ status: 'FAILED', exportType: 'X' })).toEqual({ ok: false, text: 'Export failed' });
  });
});
