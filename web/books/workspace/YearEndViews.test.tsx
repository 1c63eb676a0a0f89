import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { answers, postAnswer, resetFakeApi, sent } from './fakeBooksApi';
import { renderInBooksWorkspace } from './renderInBooksWorkspace';
import { FiscalYearOpeningCard, YearEndCloseCard } from './YearEndViews';
import { YEAR_END_CONFIRM, openingAdjustment, openingCaption, type FiscalYearOpening } from './yearEnd';

vi.mock('@/foundation/api', async (original) =>
  (await import('./fakeBooksApi')).withFakeApiFetch(await original<typeof import('@/foundation/api')>()),
);

afterEach(() => {
  cleanup();
  resetFakeApi();
  vi.restoreAllMocks();
});

const OPENING: FiscalYearOpening = {
  targetFiscalYear: '2026-27',
  previousFiscalYear: '2025-26',
  asOfDate: '2026-04-01',
  confirmed: false,
  highlights: { cashPaise: '2500000', bankPaise: '15000000', inventoryPaise: '20000000', capitalPaise: '37500000' },
  lines: [
    { code: 'CASH', name: 'Cash in hand', debitPaise: '2500000', creditPaise: '0' },
    { code: 'CAPITAL', name: 'Capital', debitPaise: '0', creditPaise: '37500000' },
  ],
};

function renderWith(role: string, node: React.ReactNode) {
  return renderInBooksWorkspace(node, { role, period: '122026' });
}

describe('opening rules', () => {
  it('writes the carried-forward caption', () => {
    expect(openingCaption(OPENING)).toBe('FY 2026-27 · carried from FY 2025-26 · as of 2026-04-01');
    expect(openingCaption({ ...OPENING, confirmed: true })).toBe('FY 2026-27 · carried from FY 2025-26 · as of 2026-04-01 · Confirmed');
  });

  it.each([
    [{ code: 'inventory', debit: '100.50', credit: '' }, { code: 'INVENTORY', debitRupees: '100.50', creditRupees: '0' }],
    [{ code: 'CASH', debit: '0', credit: ' 25 ' }, { code: 'CASH', debitRupees: '0', creditRupees: '25' }],
    [{ code: 'CASH', debit: 'abc', credit: '' }, 'Enter valid debit and credit amounts'],
    [{ code: 'CASH', debit: '-5', credit: '' }, 'Enter valid debit and credit amounts'],
    [{ code: 'CASH', debit: '5', credit: '5' }, 'Enter valid debit and credit amounts'],
    [{ code: 'CASH', debit: '', credit: '' }, 'Enter valid debit and credit amounts'],
    [{ code: 'CASH', debit: '1.005', credit: '' }, 'Enter valid debit and credit amounts'],
  ])('adjustment %j', (input, expected) => {
    const got = openingAdjustment(OPENING, input);
    if (typeof expected === 'string') expect(got).toEqual({ error: expected });
    else expect(got).toEqual({ fiscalYear: '2026-27', line: expected });
  });

  it('needs the preview first', () => {
    expect(openingAdjustment(undefined, { code: 'CASH', debit: '5', credit: '' })).toEqual({ error: 'Load preview first' });
  });
});

describe('YearEndCloseCard', () => {
  it('asks first, sends nothing when declined and closes the previewed year when accepted', async () => {
    answers.set('/api/v1/accounting/period-close', { fiscalYearLabel: '2025-26', netProfitPaise: '-250000', openPeriodCount: 12 });
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    postAnswer.mockResolvedValue({ fiscalYearLabel: '2025-26' });
    renderWith('OWNER', <YearEndCloseCard />);
    expect(await screen.findByText('Fiscal year: 2025-26')).toBeTruthy();
    expect(screen.getByText('Open periods: 12')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Run year-end close' }));
    expect(confirm).toHaveBeenCalledWith(YEAR_END_CONFIRM);
    expect(sent.filter((s) => s.method === 'POST')).toHaveLength(0);
    fireEvent.click(screen.getByRole('button', { name: 'Run year-end close' }));
    expect(await screen.findByText('Fiscal year closed and periods hard-locked.')).toBeTruthy();
    expect(sent.filter((s) => s.method === 'POST')).toEqual([
      { method: 'POST', path: '/api/v1/accounting/period-close', body: { action: 'close', fiscalYearLabel: '2025-26', postClosingJournal: true } },
    ]);
  });

  it('shows the failure text of a refused close, and nothing without the period lock right', async () => {
    answers.set('/api/v1/accounting/period-close', { fiscalYearLabel: '2026-27', netProfitPaise: '0', openPeriodCount: 9 });
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    postAnswer.mockRejectedValue(new Error('FY 2026-27 has not ended yet'));
    renderWith('OWNER', <YearEndCloseCard />);
    fireEvent.click(await screen.findByRole('button', { name: 'Run year-end close' }));
    expect(await screen.findByText('Year-end close failed')).toBeTruthy();
    cleanup();
    sent.length = 0;
    renderWith('ACCOUNTANT', <YearEndCloseCard />);
    expect(screen.queryByText('Year-end close')).toBeNull();
    expect(sent).toHaveLength(0);
  });
});

describe('FiscalYearOpeningCard', () => {
  it('shows the highlights and lines, confirms once and posts one adjustment line', async () => {
    answers.set('/api/v1/books/fiscal-year-opening', OPENING);
    postAnswer.mockResolvedValue({});
    renderWith('OWNER', <FiscalYearOpeningCard />);
    expect(await screen.findByText('FY 2026-27 · carried from FY 2025-26 · as of 2026-04-01')).toBeTruthy();
    expect(screen.getByText('Opening stock')).toBeTruthy();
    expect(screen.getAllByText('—')).toHaveLength(2);
    fireEvent.change(screen.getByLabelText('Debit ₹'), { target: { value: 'x' } });
    fireEvent.click(screen.getByRole('button', { name: 'Post adjustment' }));
    expect(await screen.findByText('Enter valid debit and credit amounts')).toBeTruthy();
    fireEvent.change(screen.getByLabelText('Debit ₹'), { target: { value: '100.50' } });
    fireEvent.click(screen.getByRole('button', { name: 'Post adjustment' }));
    expect(await screen.findByText('Opening adjustment posted.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Looks correct — confirm opening' }));
    expect(await screen.findByText('Opening balances confirmed for this fiscal year.')).toBeTruthy();
    expect(sent.filter((s) => s.method === 'POST').map((s) => s.body)).toEqual([
      { action: 'adjust', fiscalYear: '2026-27', lines: [{ code: 'INVENTORY', debitRupees: '100.50', creditRupees: '0' }] },
      { action: 'confirm', fiscalYear: '2026-27' },
    ]);
  });

  it('keeps confirm disabled once confirmed and hides the tools without the right', async () => {
    answers.set('/api/v1/books/fiscal-year-opening', { ...OPENING, confirmed: true, lines: [] });
    renderWith('OWNER', <FiscalYearOpeningCard />);
    const button = await screen.findByRole('button', { name: 'Confirmed' });
    expect((button as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText('No balance sheet balances yet.')).toBeTruthy();
    cleanup();
    renderWith('ACCOUNTANT', <FiscalYearOpeningCard />);
    await waitFor(() => expect(screen.getByText('Opening stock')).toBeTruthy());
    expect(screen.queryByRole('button', { name: 'Post adjustment' })).toBeNull();
  });
});
