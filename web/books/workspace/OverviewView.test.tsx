import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import type { BooksStatus } from '../booksStatus';
import { BooksFeedbackProvider } from './BooksShared';
import { BooksWorkspaceContext, type BooksWorkspace } from './booksContext';
import { OverviewView } from './OverviewView';

const answers = new Map<string, unknown>();

vi.mock('@/foundation/api', async (original) => ({
  ...(await original<typeof import('@/foundation/api')>()),
  apiFetch: vi.fn(async (path: string) => {
    const key = [...answers.keys()].find((prefix) => path.startsWith(prefix));
    if (key === undefined) throw new Error('Not found');
    return answers.get(key);
  }),
}));

afterEach(() => {
  cleanup();
  answers.clear();
});

function renderOverview(status: BooksStatus) {
  const workspace: BooksWorkspace = {
    orgId: 'org-1',
    role: 'OWNER',
    period: '042025',
    status,
    invoiceSettingsHref: '/shop/b/_/invoices/settings',
    customersHref: '/shop/b/_/customers',
    suppliersHref: '/shop/b/_/purchases/suppliers',
  };
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <BooksFeedbackProvider>
        <BooksWorkspaceContext.Provider value={workspace}>
          <OverviewView />
        </BooksWorkspaceContext.Provider>
      </BooksFeedbackProvider>
    </QueryClientProvider>,
  );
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
