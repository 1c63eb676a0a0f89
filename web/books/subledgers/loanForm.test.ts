import { describe, expect, it } from 'vitest';
import { readLoanForm } from './loanForm';

const now = new Date('2026-12-01T04:30:00.000Z');
const form = (over: Partial<Record<'lenderName' | 'principalRupees' | 'ratePercent' | 'tenureMonths', string>>) => ({
  lenderName: 'State Bank',
  principalRupees: '100000',
  ratePercent: '12',
  tenureMonths: '12',
  ...over,
});

describe('readLoanForm', () => {
  it.each([
    [{ lenderName: '  ' }, 'Enter lender name'],
    [{ principalRupees: '' }, 'Enter valid principal'],
    [{ principalRupees: '0' }, 'Enter valid principal'],
    [{ principalRupees: '-50' }, 'Enter valid principal'],
    [{ principalRupees: 'ten' }, 'Enter valid principal'],
  ])('%j fails with %s', (over, error) => {
    expect(readLoanForm(form(over), now)).toEqual({ error });
  });

  it.each([
    [{}, '10000000', 1200, 12],
    [{ ratePercent: '' }, '10000000', 1200, 12],
    [{ ratePercent: 'abc' }, '10000000', 1200, 12],
    [{ ratePercent: '0' }, '10000000', 0, 12],
    [{ ratePercent: '10.5' }, '10000000', 1050, 12],
    [{ ratePercent: '12.125' }, '10000000', 1213, 12],
    [{ principalRupees: '1,00,000.50', tenureMonths: '24' }, '10000050', 1200, 24],
    [{ tenureMonths: '0' }, '10000000', 1200, 12],
    [{ tenureMonths: '' }, '10000000', 1200, 12],
  ])('%j sends %s paise at %i bps over %i months', (over, principalPaise, annualRateBps, tenureMonths) => {
    expect(readLoanForm(form(over), now)).toEqual({
      body: {
        kind: 'loan',
        lenderName: 'State Bank',
        principalPaise,
        annualRateBps,
        startDate: '2026-12-01T04:30:00.000Z',
        tenureMonths,
        postReceipt: true,
        receiptMethod: 'BANK',
      },
    });
  });
});
