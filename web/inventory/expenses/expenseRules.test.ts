import { describe, expect, it } from 'vitest';
import {
  dueDayOrdinal,
  newRuleDraft,
  oneTimeProblem,
  payRequest,
  profitReportRange,
  recurringAlertText,
  recurringRuleLine,
  ruleProblem,
  ruleRequest,
  showsRecurringSummary,
  expensesTotalPaise,
  type Occurrence,
} from './expenseRules';

describe('recurring rule wording', () => {
  it.each([
    [1, '1st'], [2, '2nd'], [3, '3rd'], [4, '4th'], [11, '11th'], [12, '12th'], [13, '13th'],
    [21, '21st'], [22, '22nd'], [23, '23rd'], [31, '31st'],
  ])('day %i reads %s', (day, text) => {
    expect(dueDayOrdinal(day)).toBe(text);
  });

  it('reads a rule as one line', () => {
    expect(recurringRuleLine({ monthlyAmountPaise: '2500000', dueDay: 5, categoryName: 'Rent' })).toBe('₹25,000 · monthly · due every 5th · Rent');
  });
});

describe('profit report range', () => {
  it.each([
    ['week', '2026-05-10', {}, { from: '2026-05-04', to: '2026-05-10' }],
    ['week', '2026-05-04', {}, { from: '2026-05-04', to: '2026-05-04' }],
    ['month', '2026-05-10', {}, { from: '2026-05-01', to: '2026-05-10' }],
    ['today', '2026-05-10', {}, { period: 'today' }],
    ['date', '2026-05-10', { date: '2026-04-02' }, { from: '2026-04-02', to: '2026-04-02' }],
    ['range', '2026-05-10', {}, { from: '2026-05-01', to: '2026-05-10' }],
    ['range', '2026-05-10', { from: '2026-01-01', to: '2026-02-01' }, { from: '2026-01-01', to: '2026-02-01' }],
  ] as const)('%s on %s', (period, today, chosen, expected) => {
    expect(profitReportRange(period, today, chosen)).toEqual(expected);
  });
});

describe('forms', () => {
  const oneTime = { categoryId: 'c1', title: 'Bags', amount: '40', expenseDate: '2026-05-10', expenseType: 'DAILY' as const };
  it.each([
    [{ categoryId: '' }, 'Select a category'],
    [{ title: '  ' }, 'Enter expense title'],
    [{ amount: '0' }, 'Enter a valid amount'],
    [{ amount: 'abc' }, 'Enter a valid amount'],
    [{ amount: '-5' }, 'Enter a valid amount'],
    [{ amount: '0.01' }, null],
  ])('one-time expense %o: %s', (change, problem) => {
    expect(oneTimeProblem({ ...oneTime, ...change })).toBe(problem);
  });

  it('checks a rule and sends a blank due day as the 1st and a blank reminder as none', () => {
    const draft = { ...newRuleDraft('2027-01-01', 'c1'), name: 'Shop Rent', amount: '25000', dueDay: '', reminderDaysBefore: '' };
    expect(ruleProblem(draft)).toBeNull();
    expect(ruleRequest(draft)).toMatchObject({ dueDay: 1, reminderDaysBefore: 0, endDate: null, paymentMethod: 'CASH' });
    expect(ruleProblem({ ...draft, name: ' ' })).toBe('Give this expense a name, e.g. Shop Rent');
    expect(ruleProblem({ ...draft, categoryId: '' })).toBe('Pick a category');
    expect(ruleProblem({ ...draft, amount: '0' })).toBe('Enter a valid amount');
  });

  it('leaves a cleared amount out of the pay action', () => {
    expect(payRequest('occ-1', { amount: '', paidAt: '2027-02-27', paymentMethod: 'BANK', notes: '' })).toStrictEqual({
      occurrenceId: 'occ-1', action: 'pay', paymentMethod: 'BANK', paidAt: '2027-02-27', notes: '',
    });
    expect(payRequest('occ-1', { amount: '12000.5', paidAt: '2027-02-27', paymentMethod: 'BANK', notes: '' })).toMatchObject({ paidAmountRupees: '12000.5' });
  });
});

describe('recurring summary', () => {
  it.each([
    [{ dueTodayCount: 1, overdueCount: 2 }, '1 payment is due today. 2 payments are past due. Mark each month paid as it happens — future months stay pending on their own.'],
    [{ dueTodayCount: 2, overdueCount: 0 }, '2 payments are due today. Mark each month paid as it happens — future months stay pending on their own.'],
    [{ dueTodayCount: 0, overdueCount: 1 }, '1 payment is past due. Mark each month paid as it happens — future months stay pending on their own.'],
    [{ dueTodayCount: 0, overdueCount: 0 }, null],
  ])('%o', (totals, text) => {
    expect(recurringAlertText(totals)).toBe(text);
  });

  it('shows the panel only when something is pending, upcoming or overdue', () => {
    const totals = { monthlyCommitmentPaise: '0', overdueCount: 0, dueTodayCount: 0, dueSoonCount: 0 };
    const month = { id: 'o' } as Occurrence;
    expect(showsRecurringSummary({ pending: [], upcoming: [], totals })).toBe(false);
    expect(showsRecurringSummary(undefined)).toBe(false);
    expect(showsRecurringSummary({ pending: [], upcoming: [month], totals })).toBe(true);
    expect(showsRecurringSummary({ pending: [], upcoming: [], totals: { ...totals, overdueCount: 1 } })).toBe(true);
  });

  it('adds expense amounts exactly', () => {
    expect(expensesTotalPaise([{ amountPaise: '10' }, { amountPaise: '2500000' }, { amountPaise: '1' }])).toBe(2500011n);
  });
});
