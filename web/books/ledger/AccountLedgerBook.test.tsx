import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import { AccountLedgerBook, type AccountLedgerLine } from './AccountLedgerBook';
import { formatLedgerAmount, ledgerBalanceSide, readLedgerPaise } from './ledgerBook';

afterEach(cleanup);

const line = (id: string, debit: number, credit: number, balance: number, extra: Partial<AccountLedgerLine> = {}): AccountLedgerLine => ({
  id,
  date: '2026-11-05',
  particulars: 'Purchase PUR-1',
  voucherType: 'PURCHASE',
  voucherNo: '12',
  debitPaise: debit,
  creditPaise: credit,
  balancePaise: balance,
  ...extra,
});

function bodyRows() {
  return Array.from(screen.getByRole('table').querySelectorAll('tbody tr'));
}

function footerCells() {
  const foot = screen.getByRole('table').querySelector('tfoot tr');
  return Array.from(foot?.querySelectorAll('td') ?? []).map((c) => c.textContent);
}

describe('ledger amounts', () => {
  it.each([
    [0n, 'CREDIT', null],
    [5000n, 'CREDIT', 'Cr'],
    [-5000n, 'CREDIT', 'Dr'],
    [5000n, 'DEBIT', 'Dr'],
    [-5000n, 'DEBIT', 'Cr'],
  ] as const)('side of %s on a %s account', (paise, nature, side) => {
    expect(ledgerBalanceSide(paise, nature)).toBe(side);
  });

  it.each([
    [12345678901n, '12,34,56,789.01'],
    [5000n, '50.00'],
    [0n, ''],
  ])('%s paise shows %j', (paise, text) => {
    expect(formatLedgerAmount(paise)).toBe(text);
  });

  it.each([
    [12.6, 13n],
    ['250', 250n],
    ['12.5', 0n],
    [null, 0n],
    [undefined, 0n],
  ])('reads %j as %s paise', (value, paise) => {
    expect(readLedgerPaise(value)).toBe(paise);
  });
});

describe('AccountLedgerBook', () => {
  it('pads 3 lines and an opening balance to 14 rows and shows a negative credit balance on the debit side', () => {
    render(
      <AccountLedgerBook
        accountName="Gupta Wholesale"
        accountGroup="Sundry creditors"
        accountCode="AP"
        nature="CREDIT"
        monthLabel="November 2026"
        openingBalancePaise="10000"
        lines={[line('a', 0, 20000, 30000), line('b', 30000, 0, 0), line('c', 5000, 0, -5000, { narration: 'Advance paid' })]}
      />,
    );
    expect(screen.getByText('Gupta Wholesale — Sundry creditors')).toBeTruthy();
    expect(screen.getByText('AP')).toBeTruthy();
    const rows = bodyRows();
    expect(rows).toHaveLength(14);
    expect(rows.filter((r) => r.getAttribute('aria-hidden') === 'true')).toHaveLength(10);
    const opening = Array.from(rows[0]?.querySelectorAll('td') ?? []).map((c) => c.textContent);
    expect(opening).toEqual(['', 'Balance b/d', 'Opening', '', '', '', '100.00']);
    const last = Array.from(rows[3]?.querySelectorAll('td') ?? []).map((c) => c.textContent);
    expect(last).toEqual(['05 Nov 26', 'Purchase PUR-1 — Advance paid', 'PURCHASE 12', '50.00', '', '50.00', '']);
    expect(footerCells()).toEqual(['Totals', '350.00', '200.00', '50.00', '']);
  });

  it('shows "0.00" totals and the empty text for a ledger with nothing on it', () => {
    render(<AccountLedgerBook accountName="Cash" nature="DEBIT" lines={[]} emptyDescription="No posted bills or payments yet. This party ledger stays open." />);
    expect(bodyRows()).toHaveLength(14);
    expect(footerCells()).toEqual(['Totals', '0.00', '0.00', '0.00', '0.00']);
    expect(screen.getByText('No posted bills or payments yet. This party ledger stays open.')).toBeTruthy();
    expect(screen.getByText('—')).toBeTruthy();
  });
});
