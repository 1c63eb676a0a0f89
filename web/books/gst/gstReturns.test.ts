import { describe, expect, it, vi } from 'vitest';
import { ApiClientError } from '@/foundation/api';
import { gstExportFile, gstExportSuccessText, requestGstExport, type GstExportAnswer } from './gstExport';
import { preparationButtons } from './ReturnPrepView';
import { purchaseMatchLinks, reconciliationIssueCells } from './reconciliation';

const ANSWER: GstExportAnswer = { id: '1', returnType: 'GSTR1', period: '052026', gstin: '08AAKFS4321M1ZV', payload: { rows: [] }, acknowledgedCount: 1 };
const REQUEST = { period: '052026', returnType: 'GSTR1', format: 'JSON' as const, label: 'GSTR-1 (Outward sales)', blockers: [], warnings: [] };
const warnings = [{ message: '1 item(s) have no HSN/SAC code.' }];

describe('requestGstExport', () => {
  it('asks about the row’s findings first, then sends once acknowledged', async () => {
    const send = vi.fn().mockResolvedValue(ANSWER);
    const confirm = vi.fn().mockReturnValue(true);
    await expect(requestGstExport({ ...REQUEST, warnings }, { send, confirm })).resolves.toBe(ANSWER);
    expect(confirm).toHaveBeenCalledTimes(1);
    expect(confirm.mock.calls[0]?.[0]).toBe(
      'Pre-flight found 1 warning for GSTR-1 (Outward sales):\n\n• 1 item(s) have no HSN/SAC code.\n\nDownload anyway? Fix these before portal filing.',
    );
    expect(send).toHaveBeenCalledTimes(1);
    expect(send.mock.calls[0]?.[0]).toEqual({ period: '052026', returnType: 'GSTR1', format: 'JSON', acknowledgeComplianceWarnings: true });
  });

  it('sends nothing when the question is declined', async () => {
    const send = vi.fn();
    await expect(requestGstExport({ ...REQUEST, warnings }, { send, confirm: () => false })).resolves.toBeNull();
    expect(send).not.toHaveBeenCalled();
  });

  it.each([
    ['GST_COMPLIANCE_WARNINGS', 'Compliance warning for GSTR1: 1 item(s) have no HSN/SAC code.'],
    ['GST_COMPLIANCE_BLOCKED', 'Compliance blockers for GSTR1: no frozen preparation'],
    ['VALIDATION_ERROR', 'Compliance warning: told in the message only'],
  ])('a %s refusal of an unasked send asks with its message and resends acknowledged once', async (code, message) => {
    const send = vi.fn().mockRejectedValueOnce(new ApiClientError(422, code, message)).mockResolvedValueOnce(ANSWER);
    const confirm = vi.fn().mockReturnValue(true);
    await expect(requestGstExport(REQUEST, { send, confirm })).resolves.toBe(ANSWER);
    expect(confirm).toHaveBeenCalledWith(`${message}\n\nDownload anyway? Fix issues before portal filing.`);
    expect(send.mock.calls.map((c) => c[0].acknowledgeComplianceWarnings)).toEqual([false, true]);
  });

  it('an acknowledged send that is refused is the failure, never a second question', async () => {
    const refusal = new ApiClientError(409, 'GST_PREPARATION_NOT_FROZEN', 'Compliance guard is on: freeze the GSTR1 preparation');
    const send = vi.fn().mockRejectedValue(refusal);
    const confirm = vi.fn().mockReturnValue(true);
    await expect(requestGstExport({ ...REQUEST, warnings }, { send, confirm })).rejects.toBe(refusal);
    expect(confirm).toHaveBeenCalledTimes(1);
    expect(send).toHaveBeenCalledTimes(1);
    // The same after the cloud's own question was answered.
    const again = vi.fn().mockRejectedValueOnce(new ApiClientError(422, 'GST_COMPLIANCE_WARNINGS', 'Compliance warning: x')).mockRejectedValueOnce(refusal);
    const asked = vi.fn().mockReturnValue(true);
    await expect(requestGstExport(REQUEST, { send: again, confirm: asked })).rejects.toBe(refusal);
    expect(asked).toHaveBeenCalledTimes(1);
    expect(again).toHaveBeenCalledTimes(2);
  });

  it('a failure other than compliance is not asked about', async () => {
    const send = vi.fn().mockRejectedValue(new ApiClientError(500, 'INTERNAL', 'boom'));
    const confirm = vi.fn();
    await expect(requestGstExport(REQUEST, { send, confirm })).rejects.toThrow('boom');
    expect(confirm).not.toHaveBeenCalled();
  });
});

describe('export files and texts', () => {
  it('names and fills the file by its format', async () => {
    const json = gstExportFile(ANSWER, 'JSON');
    expect(json.fileName).toBe('GSTR1_08AAKFS4321M1ZV_052026.json');
    expect(await json.blob.text()).toBe('{\n  "rows": []\n}');
    const pdf = gstExportFile({ ...ANSWER, gstin: null, fileBase64: btoa('%PDF-1.5'), contentType: 'application/pdf' }, 'PDF');
    expect(pdf.fileName).toBe('GSTR1_GSTIN_052026.pdf');
    expect(await pdf.blob.text()).toBe('%PDF-1.5');
  });

  it.each([
    [1, 'GSTR1 JSON ready for 052026. Share with your CA — portal filing is manual. 1 compliance note(s) acknowledged.'],
    [0, 'GSTR1 JSON ready for 052026. Share with your CA — portal filing is manual.'],
  ])('success with %i acknowledged', (n, text) => {
    expect(gstExportSuccessText({ ...ANSWER, acknowledgedCount: n }, 'JSON')).toBe(text);
  });
});

describe('preparationButtons', () => {
  it.each([
    ['no preparation', undefined, { review: false, freeze: false, file: false }],
    ['a clean draft', { status: 'DRAFT', validationIssuesJson: [{ severity: 'WARNING' }] }, { review: true, freeze: true, freezeDisabled: false, file: false }],
    ['a draft with one blocker', { status: 'DRAFT', validationIssuesJson: [{ severity: 'BLOCKER' }] }, { review: true, freeze: true, freezeDisabled: true, blockers: 1 }],
    ['reviewed', { status: 'REVIEWED' }, { review: false, freeze: true, file: false }],
    ['frozen', { status: 'FROZEN' }, { review: false, freeze: false, file: true }],
    ['filed', { status: 'FILED_RECORD' }, { review: false, freeze: false, file: false }],
  ])('%s', (_name, prep, expected) => {
    expect(preparationButtons('GSTR1', prep ? { id: '1', artifactType: 'GSTR1', ...prep } : undefined)).toMatchObject(expected);
  });

  it('files only GSTR-1 and GSTR-3B on the portal', () => {
    expect(preparationButtons('GSTR9', { id: '1', artifactType: 'GSTR9', status: 'FROZEN' }).file).toBe(false);
    expect(preparationButtons('GSTR3B', { id: '1', artifactType: 'GSTR3B', status: 'FROZEN' }).file).toBe(true);
  });
});

describe('reconciliation rows', () => {
  it('shows the books member, else the portal one, else the record key', () => {
    const books = { side: 'left', recordKey: 'books:x', recordJson: { documentNumber: 'MF-2231', gstin: '27AAGCM5678L1ZR', documentDate: '2026-05-02', taxPaise: '13320' } };
    const portal = { side: 'right', recordKey: '2b:x', recordJson: { documentNumber: 'MF-2231', gstin: '27AAGCM5678L1ZR', documentDate: '02-05-2026', taxPaise: '15320' } };
    expect(reconciliationIssueCells({ id: '1', status: 'MISMATCH', members: [portal, books] })).toEqual({
      party: 'MF-2231 · 27AAGCM5678L1ZR · 2026-05-02',
      tax: '₹133.2',
      status: 'MISMATCH',
      action: 'Correct the purchase register or obtain a revised supplier invoice before export.',
    });
    expect(reconciliationIssueCells({ id: '2', status: 'MISSING_IN_BOOKS', members: [portal] })).toMatchObject({ party: 'MF-2231 · 27AAGCM5678L1ZR · 02-05-2026', tax: '₹153.2', status: 'MISSING IN BOOKS' });
    expect(reconciliationIssueCells({ id: '3', status: 'MISSING_EXTERNAL', members: [{ side: 'left', recordKey: 'purchase:abc' }] })).toMatchObject({ party: 'purchase:abc', tax: '—' });
  });

  it.each([
    [{ purchaseOrderId: 'po', goodsReceiptId: 'grn' }, 'PO · GRN'],
    [{ purchaseOrderId: 'po' }, 'PO'],
    [{}, '—'],
  ])('PO / GRN of %o', (row, text) => {
    expect(purchaseMatchLinks(row)).toBe(text);
  });
});
