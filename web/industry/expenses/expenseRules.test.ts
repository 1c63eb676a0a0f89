import { describe, expect, it } from 'vitest';
import { expenseDraftProblem, matchVendors, newestOwnExpenseId, uniqueVendors, type ProjectExpense } from './expenseRules';
import { whatsappShareUrl } from '../projects/PartnersDialog';
import { paymentEntries } from '../vendors/VendorPage';
import { projectsInView } from '../projects/ProjectsPage';
import { readProjectList } from '../projects/projectRecord';

const vendors = uniqueVendors([
  { id: 'v1', name: 'Paint House' },
  { id: 'v2', name: 'paint  house' },
  { id: 'v3', name: 'Shiv Cement Agency' },
]);

describe('vendor picker', () => {
  it('keeps the first of vendors whose names differ only in case and blanks', () => {
    expect(vendors.map((v) => v.id)).toEqual(['v1', 'v3']);
  });

  it.each([
    ['  paint   house ', 'v1', 'paint house', ['v1']],
    ['cement', null, 'cement', ['v3']],
    ['Gupta Tiles', null, 'gupta tiles', []],
  ])('%j', (typed, exact, normalized, matches) => {
    const found = matchVendors(vendors, typed);
    expect(found.exact?.id ?? null).toBe(exact);
    expect(found.normalized).toBe(normalized);
    expect(found.matches.map((v) => v.id)).toEqual(matches);
  });

  it('offers at most 20 matches', () => {
    const many = Array.from({ length: 30 }, (_, i) => ({ id: String(i), name: `Vendor ${i}` }));
    expect(matchVendors(many, 'vendor').matches).toHaveLength(20);
  });
});

describe('expense form checks', () => {
  it.each([
    [{ description: ' ', amount: '10', expenseDate: '2026-02-10' }, 'Please fill in reason for payment'],
    [{ description: 'Sand', amount: '', expenseDate: '2026-02-10' }, 'Please enter an amount'],
    [{ description: 'Sand', amount: '1.2.3', expenseDate: '2026-02-10' }, 'Please enter a valid amount'],
    [{ description: 'Sand', amount: '12.345', expenseDate: '2026-02-10' }, 'Please enter a valid amount'],
    [{ description: 'Sand', amount: '0', expenseDate: '2026-02-10' }, 'Amount must be greater than zero'],
    [{ description: 'Sand', amount: '4.35', expenseDate: '' }, 'Please select a date'],
    [{ description: 'Sand', amount: '4.35', expenseDate: '2026-02-10' }, null],
  ])('%o', (draft, problem) => {
    expect(expenseDraftProblem(draft)).toBe(problem);
  });
});

describe('the editable expense', () => {
  const made = Date.UTC(2026, 1, 10, 6, 0, 0);
  const expense = (id: string, by: string, at: number): ProjectExpense => ({
    id, description: id, amountPaise: '100', expenseDate: '2026-02-10', createdAt: new Date(at).toISOString(), createdBy: { id: by }, vendor: null,
  });
  const list = [expense('old', 'asha', made - 60_000), expense('new', 'asha', made), expense('other', 'ravi', made + 60_000)];

  it.each([
    ['asha', made + 1000, 'new'],
    ['asha', made + 86_400_000, 'new'],
    ['asha', made + 86_401_000, null],
    ['ravi', made + 60_000, 'other'],
    ['nobody', made, null],
    [null, made, null],
  ])('%s at %d', (user, now, id) => {
    expect(newestOwnExpenseId(list, user, now)).toBe(id);
  });
});

describe('pages helpers', () => {
  it('lists cancelled and archived projects in neither view', () => {
    const all = readProjectList([
      { id: 'a', name: 'A', status: 'ACTIVE' },
      { id: 'c', name: 'C', status: 'COMPLETED' },
      { id: 'x', name: 'X', status: 'CANCELLED' },
      { id: 'r', name: 'R', status: 'ARCHIVED' },
    ]);
    expect(projectsInView(all, 'active').map((p) => p.id)).toEqual(['a']);
    expect(projectsInView(all, 'completed').map((p) => p.id)).toEqual(['c']);
  });

  it('shows only money given on a vendor page', () => {
    expect(paymentEntries([{ date: '2026-01-28', description: 'Bill', paymentPaise: '0' }])).toEqual([]);
    expect(paymentEntries([{ date: null, description: 'Paid', paymentPaise: '500' }])).toHaveLength(1);
  });

  it('shares the exact invitation text on WhatsApp', () => {
    const url = new URL(whatsappShareUrl('https://app.example/project-invite/abc'));
    expect(url.searchParams.get('text')).toBe('Join my work order on Kalvendrix (link expires in 24h): https://app.example/project-invite/abc');
  });
});
