import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { renderInBooksWorkspace } from './renderInBooksWorkspace';
import type { BooksStatus } from '../booksStatus';
import { OverviewView } from './OverviewView';

const answers = new Map<string, unknown>();
const sent: { method: string; path: string; body?: unknown }[] = [];
const closeAnswer = vi.fn<() => unknown>();
const saved: string[] = [];

vi.mock('@/foundation/api', async (original) => ({
  ...(await original<typeof import('@/foundation/api')>()),
  apiFetch: vi.fn(async (path: string, init?: RequestInit) => {
    const method = init?.method ?? 'GET';
    sent.push({ method, path, body: init?.body ? JSON.parse(String(init.body)) : undefined });
    if (method === 'POST' && path === '/api/v1/books/monthly-close') return closeAnswer();
    const key = [...answers.keys()].find((prefix) => path.startsWith(prefix));
    if (key === undefined) throw new Error('Not found');
    return answers.get(key);
  }),
  apiFetchBlob: vi.fn(async (path: string) => {
    sent.push({ method: 'GET', path });
    return new Blob(['PK']);
  }),
}));
vi.mock('@/customers/reports/downloadBlob', () => ({ downloadBlob: (_blob: Blob, name: string) => saved.push(name) }));

afterEach(() => {
  cleanup();
  answers.clear();
  sent.length = 0;
  saved.length = 0;
  closeAnswer.mockReset();
});

function renderOverview(status: BooksStatus) {
  return renderInBooksWorkspace(<OverviewView />, { period: '042025', status });
}

const ready = { gstinConfigured: true, certification: { rolloutStage: 'PRODUCTION', status: 'PASS' } };

describe('OverviewView', () => {
  it.each([
    [false, true],
    [true, false],
  ])('with readyForReview %s the close button is disabled: %s', async (readyForReview, disabled) => {
    answers.set('/api/v1/books/monthly-close', { readyForReview, steps: [{ id: 'fix', label: 'Fix problems', status: 'done' }] });
    renderOverview(ready);
    const button = await screen.findByRole('button', { name: 'Close this month & download CA pack' });
    expect((button as HTMLButtonElement).disabled).toBe(disabled);
  });

  it('closes the month once, then downloads the pack of the jobs it made', async () => {
    answers.set('/api/v1/books/monthly-close', { readyForReview: true, steps: [] });
    closeAnswer.mockReturnValue({ exportJobIds: ['j-1', 'j-2', 'j-3'] });
    renderOverview(ready);
    fireEvent.click(await screen.findByRole('button', { name: 'Close this month & download CA pack' }));
    await screen.findByText('CA pack ready — download all 3 files as ZIP or open Export jobs.');
    expect(sent.filter((s) => s.method === 'POST')).toEqual([
      { method: 'POST', path: '/api/v1/books/monthly-close', body: { gstPeriod: '042025', freezeGst: true } },
    ]);
    // The close steps are read again after closing.
    await waitFor(() => expect(sent.filter((s) => s.path === '/api/v1/books/monthly-close?period=042025')).toHaveLength(2));
    fireEvent.click(screen.getByRole('button', { name: 'Download all 3 (ZIP)' }));
    await waitFor(() => expect(saved).toEqual(['ca-pack-042025.zip']));
    expect(sent.some((s) => s.path === '/api/v1/books/ca-pack-zip?jobs=j-1,j-2,j-3')).toBe(true);
  });

  it('shows the cloud\'s reason when the month cannot close', async () => {
    answers.set('/api/v1/books/monthly-close', { readyForReview: true, steps: [] });
    closeAnswer.mockImplementation(() => {
      throw new Error('This month is not ready to close: 1 item(s) to fix');
    });
    renderOverview(ready);
    fireEvent.click(await screen.findByRole('button', { name: 'Close this month & download CA pack' }));
    await screen.findByText(/This month is not ready to close: 1 item\(s\) to fix/);
    expect(screen.queryByRole('button', { name: /Download all/ })).toBeNull();
  });

  it('counts the actions, lists the failed reads and shows the net loss tile', async () => {
    answers.set('/api/v1/books/reports?report=pnl', { netProfitPaise: '-2500' });
    answers.set('/api/v1/accounting/compliance/findings', [
      { id: 'f1', severity: 'BLOCKER' },
      { id: 'f2', severity: 'WARNING' },
    ]);
    renderOverview({ ...ready, unpostedBooks: { unpostedSales: 3 } });
    await waitFor(() => expect(screen.getByTestId('books-action-badge').textContent).toBe('2 actions needed'));
    expect(screen.getByText('3 unposted tax source(s)')).toBeTruthy();
    expect(screen.getByText('1 blocker(s) this period')).toBeTruthy();
    expect(screen.getByText('-₹25')).toBeTruthy();
    await screen.findByText('Some overview data failed to load');
    for (const name of ['GST register', 'Day book', 'GST exports']) expect(screen.getByText(name)).toBeTruthy();
    expect(screen.queryByText('Profit & loss')).toBeNull();
  });
});
