import { describe, expect, it } from 'vitest';
import { isLikelyRepeatExpense } from './createExpenseOffline';

const NOW = Date.parse('2026-05-10T06:00:00Z');
const stored = { id: 'e1', categoryId: 'c1', title: 'Carry bags', amountRupees: '450', expenseDate: '2026-05-10', createdAt: new Date(NOW - 5 * 60_000).toISOString() };
const request = { categoryId: 'c1', title: 'CARRY BAGS', amountRupees: '450.00', expenseDate: '2026-05-10' };

describe('a likely repeat of an expense on the device', () => {
  it.each([
    ['the same expense again, title case ignored', {}, {}, true],
    ['another category', { categoryId: 'c2' }, {}, false],
    ['another title', { title: 'Twine' }, {}, false],
    ['another amount', { amountRupees: '450.01' }, {}, false],
    ['another day', { expenseDate: '2026-05-09' }, {}, false],
    ['recorded more than ten minutes ago', {}, { createdAt: new Date(NOW - 11 * 60_000).toISOString() }, false],
    ['a payment that was taken back', {}, { deleted: true }, false],
  ])('%s', (_case, change, storedChange, repeat) => {
    expect(isLikelyRepeatExpense([{ ...stored, ...storedChange }], { ...request, ...change }, NOW)).toBe(repeat);
  });
});
