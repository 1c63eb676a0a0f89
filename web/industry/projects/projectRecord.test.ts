import { describe, expect, it } from 'vitest';
import {
  checkNickname,
  deleteNameProblem,
  getProjectDisplayName,
  getProjectSubtitle,
  isActiveProjectStatus,
  isValidProjectTab,
  projectStatusLabel,
  projectTabOf,
  ProjectTabs,
  readProjectSummary,
} from './projectRecord';
import { projectActivityLine } from './projectActivity';

describe('project names', () => {
  it.each([
    [{ name: 'Sector 21 Community Hall', nickname: '  Hall  ' }, 'Hall', 'Sector 21 Community Hall'],
    [{ name: 'Hall', nickname: 'Hall' }, 'Hall', null],
    [{ name: 'Hall', nickname: '   ' }, 'Hall', null],
    [{ name: 'Hall', nickname: null }, 'Hall', null],
  ])('%o', (project, display, subtitle) => {
    expect(getProjectDisplayName(project)).toBe(display);
    expect(getProjectSubtitle(project)).toBe(subtitle);
  });

  it('takes a nickname of 40 characters and refuses 41', () => {
    expect(checkNickname(` ${'a'.repeat(40)} `)).toEqual({ ok: true, nickname: 'a'.repeat(40) });
    expect(checkNickname('a'.repeat(41))).toEqual({ ok: false, error: 'Nickname must be 40 characters or less' });
    expect(checkNickname('  ')).toEqual({ ok: true, nickname: null });
  });
});

describe('statuses and tabs', () => {
  it.each([
    ['ACTIVE', true, 'Active'],
    ['COMPLETED', false, 'Completed'],
    ['CANCELLED', false, 'Cancelled'],
    ['ARCHIVED', false, 'Archived'],
    ['ON_HOLD', true, 'Active'],
  ])('%s', (status, active, label) => {
    expect(isActiveProjectStatus(status)).toBe(active);
    expect(projectStatusLabel(status)).toBe(label);
  });

  it('keeps the nine tabs in order and reads any other value as the overview', () => {
    expect(ProjectTabs.map((t) => t.label)).toEqual(['Overview', 'Work Order', 'Invoices', 'Expenses', 'Payments', 'Vendors', 'Documents', 'Reports', 'Activity']);
    expect(isValidProjectTab('work-order')).toBe(true);
    expect(isValidProjectTab('partners')).toBe(false);
    expect(projectTabOf('bogus')).toBe('overview');
    expect(projectTabOf(null)).toBe('overview');
  });
});

describe('deleting by name', () => {
  it.each([
    ['', 'Please fill in work order name'],
    ['  Block A  ', null],
    ['block a', 'Work order name does not match. Type the exact name shown above.'],
  ])('%j', (typed, problem) => {
    expect(deleteNameProblem(typed, 'Block A')).toBe(problem);
  });
});

describe('activity lines', () => {
  it.each([
    [{ action: 'expense.updated', user: { name: 'Asha' }, before: { amountPaise: '150000' }, after: { amountPaise: '200000' } }, 'Asha edited an expense · ₹1,500 → ₹2,000'],
    [{ action: 'expense.updated', user: { name: 'Asha' }, before: { amountPaise: 'x' }, after: { amountPaise: '50001' } }, 'Asha edited an expense · — → ₹500.01'],
    [{ action: 'expense.updated', user: { name: 'Asha' }, before: null, after: { amountPaise: '1' } }, 'Asha edited an expense'],
    [{ action: 'vendor.linked', user: { name: 'Asha' }, before: null, after: null }, 'Asha — vendor linked'],
    [{ action: 'project.created', user: { name: 'Vikram' }, before: null, after: null }, 'Vikram created this work order'],
  ])('%o', (entry, line) => {
    expect(projectActivityLine(entry)).toBe(line);
  });
});

describe('readProjectSummary', () => {
  it('reads the figures and refuses an answer without a project', () => {
    const answer = readProjectSummary({
      project: { id: 'p1', name: 'Hall', status: 'ACTIVE', contractAmountPaise: '100000', workOrder: { clientName: 'PWD' } },
      summary: { totalExpensesPaise: '100001', remainingBudgetPaise: '-1', actualProfitPaise: '0', budgetUtilizationPercent: 100 },
      partnerSpending: [{ userId: 'u', userName: 'Deepak', totalPaidPaise: '50001' }],
    });
    expect(answer?.project.workOrder?.clientName).toBe('PWD');
    expect(answer?.summary).toMatchObject({ contractAmountPaise: '100000', remainingBudgetPaise: '-1' });
    expect(answer?.partnerSpending[0]?.totalPaidPaise).toBe('50001');
    expect(readProjectSummary({ summary: {} })).toBeNull();
  });
});
