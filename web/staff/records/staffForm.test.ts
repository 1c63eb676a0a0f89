import { describe, expect, it } from 'vitest';
import { newStaffForm, staffBodyOf, staffFormProblem, withDesignation } from './staffForm';

describe('withDesignation', () => {
  it('resets a 2 % cashier moved to inventory work to no commission and no cashier code', () => {
    const cashier = { ...withDesignation(newStaffForm('2025-01-01'), 'CASHIER'), name: 'Priya', commissionType: 'PERCENT' as const, commissionPercent: '2', cashierCode: 'PV1' };
    const moved = withDesignation(cashier, 'INVENTORY_MANAGER');
    expect(moved.roleTitle).toBe('Inventory Manager');
    expect(moved.commissionType).toBe('NONE');
    const body = staffBodyOf(moved, false);
    expect(body.commissionPercent).toBeNull();
    expect(body.cashierCode).toBeNull();
  });

  it('keeps a plan the new designation allows', () => {
    const form = { ...newStaffForm('2025-01-01'), commissionType: 'FIXED_MONTHLY' as const, commissionAmountRupees: '1500' };
    expect(withDesignation(form, 'MANAGER').commissionType).toBe('FIXED_MONTHLY');
  });

  it('empties the title when choosing a custom role, and keeps a typed one while it stays custom', () => {
    const custom = withDesignation(newStaffForm('2025-01-01'), 'CUSTOM');
    expect(custom.roleTitle).toBe('');
    expect(withDesignation({ ...custom, roleTitle: 'Tailor' }, 'CUSTOM').roleTitle).toBe('Tailor');
  });
});

describe('staffFormProblem', () => {
  const good = { ...newStaffForm('2025-01-01'), name: 'Ravi Kumar' };
  it.each<[Partial<typeof good>, string | null]>([
    [{}, null],
    [{ name: 'R' }, 'Staff name must be at least 2 characters'],
    [{ phone: '12345' }, 'Enter a 10-digit phone number'],
    [{ roleKey: 'CUSTOM', roleTitle: ' ' }, 'Enter a role'],
    [{ roleTitle: 'x'.repeat(81) }, 'Role title must be at most 80 characters'],
    [{ cashierCode: 'R-1' }, 'Use letters and numbers only'],
    [{ commissionType: 'PERCENT', commissionPercent: '' }, 'Enter a commission percentage between 0 and 100'],
    [{ commissionType: 'PERCENT', commissionPercent: '0' }, 'Enter a commission percentage between 0 and 100'],
    [{ commissionType: 'PERCENT', commissionPercent: '100' }, null],
    [{ commissionType: 'FIXED_PER_SALE', commissionAmountRupees: '0' }, 'Enter a commission amount above zero'],
  ])('%o → %s', (change, problem) => {
    expect(staffFormProblem({ ...good, ...change })).toBe(problem);
  });

  it('sends rupees as numbers and only the plan field it needs', () => {
    const body = staffBodyOf({ ...good, wageRupees: '12000.50', commissionType: 'FIXED_PER_SALE', commissionAmountRupees: '15', commissionPercent: '9' }, true);
    expect(body).toMatchObject({ wageRupees: 12000.5, commissionAmountRupees: 15, commissionPercent: null, status: 'ACTIVE', email: null });
  });
});
