import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { renderInBooksWorkspace } from '../workspace/renderInBooksWorkspace';
import type { ReactNode } from 'react';
import { ApiClientError } from '@/foundation/api';
import type { BooksStatus } from '../booksStatus';
import { ExportView } from './ExportView';
import { ReturnPrepView } from './ReturnPrepView';
import { PurchaseReconciliationView } from './ReconciliationViews';

const answers = new Map<string, unknown>();
const sent: { method: string; path: string; body?: Record<string, unknown> }[] = [];
const post = vi.fn<(path: string, body: Record<string, unknown>) => unknown>();
const saved: string[] = [];

vi.mock('@/foundation/api', async (original) => ({
  ...(await original<typeof import('@/foundation/api')>()),
  apiFetch: vi.fn(async (path: string, init?: RequestInit) => {
    const method = init?.method ?? 'GET';
    const body = init?.body ? (JSON.parse(String(init.body)) as Record<string, unknown>) : undefined;
    sent.push({ method, path, body });
    if (method === 'POST') return post(path, body ?? {});
    const key = [...answers.keys()].find((prefix) => path.startsWith(prefix));
    if (key === undefined) throw new Error('Not found');
    return answers.get(key);
  }),
}));
vi.mock('@/customers/reports/downloadBlob', () => ({ downloadBlob: (_blob: Blob, name: string) => saved.push(name) }));
vi.mock('@/foundation/shell', async (original) => ({
  ...(await original<typeof import('@/foundation/shell')>()),
  useShopPath: () => ({ shopPath: (p: string) => `/shop/b/_${p}` }),
}));

afterEach(() => {
  cleanup();
  answers.clear();
  sent.length = 0;
  saved.length = 0;
  post.mockReset();
  vi.restoreAllMocks();
});

const STATUS = { gstin: '08AAKFS4321M1ZV', gstinConfigured: true, accountingFlags: { complianceGuardEnabled: true } } as unknown as BooksStatus;

function renderView(view: ReactNode, status: BooksStatus = STATUS) {
  return renderInBooksWorkspace(view, { period: '052026', status });
}

const applicability = (preparations: unknown[]) => ({
  profile: { filingFrequency: 'MONTHLY', registrationType: 'REGULAR' },
  applicability: [
    { artifact: 'GSTR1', optional: false, applicable: true, reason: 'Outward supplies' },
    { artifact: 'GSTR3B', optional: false, applicable: true, reason: 'Monthly summary' },
    { artifact: 'GSTR9', optional: true, applicable: false, reason: 'Annual' },
  ],
  preparations,
});

describe('ReturnPrepView', () => {
  it('offers each step only where it applies, and no freeze past a blocker', async () => {
    answers.set('/api/v1/compliance/applicability', applicability([
      { id: '1', artifactType: 'GSTR1', status: 'DRAFT', validationIssuesJson: [{ severity: 'BLOCKER' }] },
      { id: '2', artifactType: 'GSTR3B', status: 'REVIEWED', validationIssuesJson: [] },
    ]));
    answers.set('/api/v1/gst/filing', []);
    renderView(<ReturnPrepView />);
    const gstr1 = await screen.findByTestId('prep-GSTR1');
    expect(within(gstr1).getByText('1 compliance blocker(s) on draft')).toBeTruthy();
    expect(within(gstr1).getByRole('button', { name: 'Mark reviewed' })).toBeTruthy();
    expect((within(gstr1).getByRole('button', { name: 'Freeze' }) as HTMLButtonElement).disabled).toBe(true);
    const gstr3b = screen.getByTestId('prep-GSTR3B');
    expect(within(gstr3b).queryByRole('button', { name: 'Mark reviewed' })).toBeNull();
    expect((within(gstr3b).getByRole('button', { name: 'Freeze' }) as HTMLButtonElement).disabled).toBe(false);
    const gstr9 = screen.getByTestId('prep-GSTR9');
    expect(within(gstr9).getByText('N/A')).toBeTruthy();
    expect(within(gstr9).queryByRole('button')).toBeNull();
  });

  it('files a frozen return on the sandbox and shows its ARN', async () => {
    answers.set('/api/v1/compliance/applicability', applicability([{ id: '1', artifactType: 'GSTR1', status: 'FROZEN', validationIssuesJson: [] }]));
    answers.set('/api/v1/gst/filing', []);
    post.mockResolvedValue({ filing: { arn: 'SANDBOX-GSTR1-052026-000001' } });
    renderView(<ReturnPrepView />);
    const row = await screen.findByTestId('prep-GSTR1');
    expect(within(row).getByText('Ready for portal filing')).toBeTruthy();
    fireEvent.click(within(row).getByRole('button', { name: 'File on portal (sandbox)' }));
    await screen.findByText('GSTR1 filed (sandbox) — ARN SANDBOX-GSTR1-052026-000001. Pay any cash liability on the GST portal challan.');
    expect(sent.find((s) => s.method === 'POST')?.body).toEqual({ action: 'submit', periodKey: '2026-05', artifactType: 'GSTR1' });
  });
});

describe('ExportView', () => {
  const preflight = { checklist: [{ code: 'HSN_SAC_MISSING', severity: 'WARNING', message: '1 item(s) have no HSN/SAC code.' }], blockers: [], warnings: [{ message: '1 item(s) have no HSN/SAC code.' }] };

  it('asks about the warning, sends acknowledged and saves the named file', async () => {
    answers.set('/api/v1/accounting/compliance/preflight', preflight);
    answers.set('/api/v1/books/gst-returns', []);
    post.mockResolvedValue({ id: '9', returnType: 'GSTR1', period: '052026', gstin: '08AAKFS4321M1ZV', payload: {}, acknowledgedCount: 1 });
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
    renderView(<ExportView />);
    const row = await screen.findByTestId('gst-download-GSTR1');
    await within(row).findByText('1 warning — review before portal filing');
    fireEvent.click(within(row).getByRole('button', { name: 'Download' }));
    await screen.findByText(/GSTR1 JSON ready for 052026/);
    expect(confirm).toHaveBeenCalledTimes(1);
    expect(saved).toEqual(['GSTR1_08AAKFS4321M1ZV_052026.json']);
    expect(sent.filter((s) => s.method === 'POST').map((s) => s.body?.acknowledgeComplianceWarnings)).toEqual([true]);
  });

  it('previews each return on screen: the summary, a document with its note, and the failure to load', async () => {
    answers.set('/api/v1/books/gst-returns', []);
    answers.set('/api/v1/gst/previews?period=052026&returnType=GSTR1', {
      kind: 'summary',
      gstin: '08AAKFS4321M1ZV',
      summary: {
        returnType: 'GSTR1', periodKey: '2026-05',
        rows: [{ id: 'total', label: 'Total', indent: 0, count: 2, taxablePaise: '100000', sgstPaise: '2500', cgstPaise: '2500', igstPaise: '0', cessPaise: '0', totalTaxPaise: '5000', invoiceValuePaise: '105000' }],
        meta: { dataSource: 'tax_register', taxDocumentCount: 2 },
      },
    });
    answers.set('/api/v1/gst/previews?period=052026&returnType=GSTR2B', {
      kind: 'view',
      note: 'Supplier data comes from the GSTR-2B file imported for 2026-05.',
      view: {
        title: 'GSTR-2B · 2026-05',
        sections: [
          { id: 'b2b', title: 'B2B invoices', columns: [{ key: 'invoice', label: 'Invoice' }, { key: 'tax', label: 'Tax' }], rows: [{ id: 'a', cells: { invoice: 'GT/1187', tax: '₹270.00' } }] },
          { id: 'cdn', title: 'Credit notes', columns: [{ key: 'invoice', label: 'Invoice' }], rows: [] },
        ],
      },
    });
    renderView(<ExportView />);
    const preview = await screen.findByTestId('gst-preview');
    expect(screen.getByText('Review every return type for May 2026 on screen before downloading files for your CA.')).toBeTruthy();
    await within(preview).findByText('GSTR-1 GST Summary');
    expect(within(preview).getByText('Period May 2026 · GSTIN 08AAKFS4321M1ZV')).toBeTruthy();
    fireEvent.click(screen.getByRole('tab', { name: 'GSTR-2B' }));
    await within(preview).findByText('GT/1187');
    expect(within(preview).getByText('₹270.00')).toBeTruthy();
    expect(within(preview).getByRole('link', { name: 'Go to GSTR-2B import' }).getAttribute('href')).toContain('input-reconciliation');
    expect(within(screen.getByTestId('gst-preview-section-cdn')).getByText('No rows in this preview.')).toBeTruthy();
    fireEvent.click(screen.getByRole('tab', { name: 'GSTR-3B' }));
    await within(preview).findByText(/^Could not load GSTR3B preview\. Confirm GSTIN in Invoice settings/);
    expect(within(preview).getByRole('link', { name: 'Open Registers' })).toBeTruthy();
  });

  it('shows the acknowledged resend’s refusal as the failure, never a second question', async () => {
    answers.set('/api/v1/accounting/compliance/preflight', preflight);
    answers.set('/api/v1/books/gst-returns', []);
    post.mockRejectedValue(new ApiClientError(409, 'GST_PREPARATION_NOT_FROZEN', 'Compliance guard is on: freeze the GSTR1 preparation in Return prep before exporting it.'));
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
    renderView(<ExportView />);
    const row = await screen.findByTestId('gst-download-GSTR1');
    await within(row).findByText('1 warning — review before portal filing');
    fireEvent.click(within(row).getByRole('button', { name: 'Download' }));
    await screen.findByText('Compliance guard is on: freeze the GSTR1 preparation in Return prep before exporting it.');
    expect(confirm).toHaveBeenCalledTimes(1);
    expect(saved).toEqual([]);
  });
});

describe('PurchaseReconciliationView', () => {
  it('asks for the mismatches first and shows them only; the bill in rupees', async () => {
    answers.set('/api/v1/procurement/reconciliation', {
      summary: { procurementMode: 'INVOICE_ONLY', counts: { MISMATCH: 1, PENDING: 0, MATCHED: 1, APPROVED: 0 } },
      items: [
        { id: 'p1', billNumber: 'GT/1187', supplier: { name: 'Gupta Traders' }, totalPaise: '150000', matchStatus: 'MISMATCH', purchaseOrderId: 'po' },
        { id: 'p2', billNumber: 'MF-2231', supplier: { name: 'Mehta Foods' }, totalPaise: '100', matchStatus: 'MATCHED' },
      ],
    });
    renderView(<PurchaseReconciliationView />);
    await screen.findByText('GT/1187');
    expect(sent[0]?.path).toBe('/api/v1/procurement/reconciliation?limit=100&matchStatus=ATTENTION');
    expect(screen.queryByText('MF-2231')).toBeNull();
    expect(screen.getByText('₹1,500')).toBeTruthy();
    expect(screen.getByText('Mode: Bill only (invoice-only mode)')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Approve' })).toBeTruthy();
    fireEvent.click(screen.getByRole('tab', { name: 'All' }));
    await waitFor(() => expect(sent.some((s) => s.path === '/api/v1/procurement/reconciliation?limit=100')).toBe(true));
  });
});
