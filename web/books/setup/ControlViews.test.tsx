import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import type { BooksStatus } from '../booksStatus';
import { renderInBooksWorkspace } from '../workspace/renderInBooksWorkspace';
import type { ReactNode } from 'react';
import { HsnSacView } from '../gst/HsnSacView';
import { AuditView } from './AuditView';
import { CertificationView } from './CertificationView';
import { IrpView } from './IrpView';
import { PermissionsView } from './PermissionsView';
import { TdsView } from './TdsView';

const answers = new Map<string, unknown>();
const sent: { method: string; path: string; body?: Record<string, unknown>; headers?: HeadersInit }[] = [];

vi.mock('@/foundation/api', async (original) => ({
  ...(await original<typeof import('@/foundation/api')>()),
  apiFetch: vi.fn(async (path: string, init?: RequestInit) => {
    const method = init?.method ?? 'GET';
    sent.push({ method, path, body: init?.body ? JSON.parse(String(init.body)) : undefined, headers: init?.headers });
    const key = [...answers.keys()].find((prefix) => `${method} ${path}`.startsWith(prefix));
    if (key === undefined) throw new Error('Not found');
    return answers.get(key);
  }),
}));

afterEach(() => {
  cleanup();
  answers.clear();
  sent.length = 0;
});

function renderView(view: ReactNode, role = 'OWNER') {
  return renderInBooksWorkspace(view, { role, status: { gstinConfigured: true } as BooksStatus });
}

const posts = (path: string) => sent.filter((s) => s.method !== 'GET' && s.path === path);

describe('HSN/SAC', () => {
  const tumbler = {
    entityType: 'inventory_item',
    entityId: 'item-1',
    label: 'Steel Tumbler',
    hsnSac: null,
    issues: [{ message: 'Missing HSN/SAC code' }],
    suggestion: { code: '7323', description: 'Household articles of steel', confidence: 0.6 },
  };

  it('saves 61-09 typed by hand as 6109 and keeps three digits from being saved', async () => {
    answers.set('GET /api/v1/gst/hsn-sac', { packageVersion: 'DEMO', rows: [tumbler] });
    answers.set('POST /api/v1/gst/hsn-sac', { decisionAction: 'CHANGE' });
    renderView(<HsnSacView />);
    await screen.findByText('Catalog DEMO · 1 inventory items · 1 missing HSN/SAC · 1 need review');
    expect(screen.getByText('Household articles of steel (60% match)')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Enter code' }));
    const field = screen.getByLabelText('HSN / SAC code');
    fireEvent.change(field, { target: { value: '610' } });
    expect((screen.getByRole('button', { name: 'Save code' }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText('Enter 4–8 digits (numbers only).')).toBeTruthy();
    fireEvent.change(field, { target: { value: '61-09' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save code' }));
    await screen.findByText('HSN/SAC code saved for this item.');
    expect(posts('/api/v1/gst/hsn-sac')[0]?.body).toMatchObject({
      decisionAction: 'CHANGE',
      newCode: '6109',
      previousCode: null,
      suggestedCode: '7323',
      confidence: 0.6,
      reason: 'User entered HSN/SAC manually',
    });
  });

  it('declines a suggestion without changing the item', async () => {
    answers.set('GET /api/v1/gst/hsn-sac', { packageVersion: 'DEMO', rows: [tumbler] });
    answers.set('POST /api/v1/gst/hsn-sac', { decisionAction: 'REJECT' });
    renderView(<HsnSacView />);
    fireEvent.click(await screen.findByRole('button', { name: 'Review' }));
    expect(screen.getByText('Is Steel Tumbler classified under HSN/SAC code 7323?')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'No, keep as is' }));
    await screen.findByText('Suggestion dismissed — item unchanged.');
    expect(posts('/api/v1/gst/hsn-sac')[0]?.body).toMatchObject({ decisionAction: 'REJECT', reason: 'User declined HSN/SAC suggestion' });
  });
});

describe('TDS/TCS', () => {
  it('records a deduction in paise with an idempotency key and says what was posted', async () => {
    answers.set('GET /api/v1/tds?view=sections', {
      packageVersion: 'DEMO-TDS',
      sections: [{ sectionCode: '194J', kind: 'TDS', rateBps: 1000, description: 'Professional fees', thresholdPaise: '5000000' }],
    });
    answers.set('GET /api/v1/tds?view=summary', { eventCount: 0, tds: { basePaise: '0', amountPaise: '0' }, tcs: { basePaise: '0', amountPaise: '0' }, bySection: [], byParty: [] });
    answers.set('GET /api/v1/tds?view=events', []);
    answers.set('GET /api/v1/tds?view=certificates', []);
    answers.set('GET /api/v1/tds/automation', { tdsOnPayments: false, tcsOnSales: false, promptBeforePost: true });
    answers.set('POST /api/v1/tds', { kind: 'TDS', sectionCode: '194J', amountPaise: '150000', basePaise: '1500000' });
    renderView(<TdsView />);
    await screen.findByText('194J · TDS · 10.00%');
    const base = screen.getByLabelText('Base amount (₹)');
    fireEvent.change(base, { target: { value: '0' } });
    fireEvent.click(screen.getByRole('button', { name: 'Record & post to books' }));
    await screen.findByText('Enter a valid base amount in rupees');
    expect(posts('/api/v1/tds')).toHaveLength(0);
    fireEvent.change(base, { target: { value: '15000' } });
    fireEvent.click(screen.getByRole('button', { name: 'Record & post to books' }));
    await screen.findByText('TDS u/s 194J recorded: ₹1,500 on base ₹15,000.');
    const record = posts('/api/v1/tds')[0];
    expect(record?.body).toMatchObject({ action: 'record', sectionCode: '194J', basePaise: '1500000', postJournal: true });
    expect(record?.body).not.toHaveProperty('narration');
    expect(record?.headers).toHaveProperty('Idempotency-Key');

    fireEvent.click(screen.getByRole('button', { name: 'Issue certificate' }));
    await screen.findByText('Certificate number required');
  });
});

describe('E-invoice and e-way', () => {
  it('saves an emptied threshold as ₹50,000 and sends the e-way distance as 50 when none is typed', async () => {
    answers.set('GET /api/v1/gst/irp/config', { provider: 'SANDBOX', eWayThresholdRupees: 75000, autoIssueOnSale: false });
    answers.set('GET /api/v1/books/einvoice', []);
    answers.set('GET /api/v1/gst/irp/attempts', []);
    answers.set('POST /api/v1/gst/irp/config', { provider: 'SANDBOX', eWayThresholdRupees: 50000, autoIssueOnSale: false });
    answers.set('GET /api/v1/books/sales/lookup', { id: 'sale-1234567890', billNumber: 'SS/42' });
    answers.set('POST /api/v1/books/eway', { ewbNo: '100000000001' });
    renderView(<IrpView />);
    const threshold = await screen.findByLabelText('E-way threshold (₹)');
    fireEvent.change(threshold, { target: { value: '' } });
    fireEvent.blur(threshold);
    await waitFor(() => expect(posts('/api/v1/gst/irp/config')[0]?.body).toEqual({ eWayThresholdRupees: 50000 }));
    expect(screen.getByText(/Sandbox mode\. IRN and e-way numbers are for testing/)).toBeTruthy();

    fireEvent.change(screen.getByLabelText('Bill number'), { target: { value: 'SS/42' } });
    fireEvent.click(screen.getByRole('button', { name: 'Find bill' }));
    await screen.findByText('Found bill SS/42');
    expect(sent.some((s) => s.path === '/api/v1/books/sales/lookup?bill=SS%2F42')).toBe(true);
    expect(screen.getByText('Selected sale sale-123…')).toBeTruthy();
    fireEvent.change(screen.getByLabelText('Distance (km)'), { target: { value: '' } });
    fireEvent.change(screen.getByLabelText('Vehicle no.'), { target: { value: 'rj14' } });
    fireEvent.click(screen.getByRole('button', { name: 'Generate e-way' }));
    await screen.findByText('E-way 100000000001');
    expect(posts('/api/v1/books/eway')[0]?.body).toEqual({ saleId: 'sale-1234567890', distanceKm: 50, vehicleNo: 'RJ14' });
  });
});

describe('Certification', () => {
  const run = (status: string) => ({
    status,
    createdAt: '2026-04-10T06:00:00.000Z',
    checksJson: [{ id: 'gst-register', ok: status === 'PASS', label: 'GST register agrees with GST ledgers', severity: 'WARNING', detail: 'Register 0.00' }],
    summaryJson: { blockerCount: status === 'FAIL' ? 1 : 0, evidenceChecksum: 'f'.repeat(64) },
    slosJson: { totalRunMs: 12, withinBudget: true },
  });

  it.each([
    ['CANARY', 'WARN', 'PRODUCTION requires PASS (no warnings). Clear warnings first.'],
    ['SHADOW', 'FAIL', 'Resolve blockers before promoting. Re-run certification after fixes.'],
  ])('at %s with a %s run says why promotion waits', async (stage, status, note) => {
    answers.set('GET /api/v1/books/certification', { latest: run(status), rollout: { stage } });
    renderView(<CertificationView />);
    await screen.findByText(note);
    expect(screen.getByTestId('certification-last').textContent).toMatch(/^Last run .+ · SHA-256 f{16}…$/);
  });

  it('shows no staged rollout at production, and no run button without settings.manage', async () => {
    answers.set('GET /api/v1/books/certification', { latest: run('PASS'), rollout: { stage: 'PRODUCTION' } });
    renderView(<CertificationView />);
    await screen.findByText('Production books');
    expect(screen.queryByText('Staged rollout')).toBeNull();
    cleanup();
    answers.set('GET /api/v1/books/certification', { latest: null, rollout: null });
    renderView(<CertificationView />, 'ACCOUNTANT');
    await screen.findByText('Only users with settings.manage can run certification and promote rollout.');
    expect(screen.queryByRole('button', { name: 'Run certification' })).toBeNull();
    expect(screen.getByText('Not run')).toBeTruthy();
  });
});

describe('Maker-checker', () => {
  it('sends ₹2,500.50 as the text of 250050 paise', async () => {
    answers.set('GET /api/v1/accounting/permissions', {
      capabilities: ['accounts.view'],
      makerChecker: { enabled: false, journalThresholdPaise: '100000', allowSelfApprove: false },
    });
    answers.set('PUT /api/v1/accounting/permissions', {});
    renderView(<PermissionsView />);
    const field = await screen.findByLabelText('Threshold (₹)');
    expect((field as HTMLInputElement).value).toBe('1000');
    fireEvent.change(field, { target: { value: '2500.50' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save policy' }));
    await screen.findByText('Maker-checker policy saved.');
    expect(posts('/api/v1/accounting/permissions')[0]?.body).toEqual({ enabled: false, allowSelfApprove: false, journalThresholdPaise: '250050' });
  });
});

describe('Audit', () => {
  it('keeps "Mark resolved" off for a 2-character note and dismisses "without fix"', async () => {
    answers.set('GET /api/v1/audit/findings?view=dashboard', { openCount: 1, bySeverity: { CRITICAL: 1 }, byRule: { CASH_NEGATIVE: 1 }, lastRun: null });
    answers.set('GET /api/v1/audit/rules', []);
    answers.set('GET /api/v1/audit/runs', []);
    answers.set('GET /api/v1/audit/schedule', { enabled: false, cadence: 'WEEKLY', nextRunAt: null });
    answers.set('GET /api/v1/audit/findings?periodKey', [
      { id: 'f1', ruleCode: 'CASH_NEGATIVE', severity: 'CRITICAL', status: 'OPEN', message: 'Cash in hand fell below zero', exposurePaise: '12345600', comments: [] },
    ]);
    answers.set('POST /api/v1/audit/findings', {});
    renderView(<AuditView />);
    await screen.findByText('Exposure: ₹1,23,456');
    expect(screen.getByText('Never')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Resolve' }));
    fireEvent.change(screen.getByLabelText('Resolution note'), { target: { value: 'ok' } });
    expect((screen.getByRole('button', { name: 'Mark resolved' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Dismiss' }));
    await screen.findByText('Finding updated.');
    expect(posts('/api/v1/audit/findings')[0]?.body).toEqual({ findingId: 'f1', action: 'dismiss', resolutionNote: 'Dismissed without fix' });
  });
});
