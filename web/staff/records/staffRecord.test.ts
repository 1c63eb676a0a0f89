import { describe, expect, it } from 'vitest';
import { commissionKindsFor, commissionSummaryText, designationsOffered, loginInviteMessage, staffBodySchema, staffDesignationOf } from './staffRecord';

describe('commissionSummaryText', () => {
  it.each([
    [{ commissionType: 'PERCENT', commissionPercent: 2, commissionAmountPaise: null }, '2% of sales'],
    [{ commissionType: 'PERCENT', commissionPercent: null, commissionAmountPaise: null }, 'Percentage'],
    [{ commissionType: 'FIXED_PER_SALE', commissionPercent: null, commissionAmountPaise: '1500' }, '₹15 per sale'],
    [{ commissionType: 'FIXED_PER_ITEM', commissionPercent: null, commissionAmountPaise: 250 }, '₹2.5 per item'],
    [{ commissionType: 'FIXED_MONTHLY', commissionPercent: null, commissionAmountPaise: '15000000' }, '₹1,50,000 per month'],
    [{ commissionType: 'FIXED_MONTHLY', commissionPercent: null, commissionAmountPaise: null }, 'Fixed monthly'],
    [{ commissionType: 'NONE', commissionPercent: null, commissionAmountPaise: null }, 'No commission'],
  ] as const)('%o → %s', (record, text) => {
    expect(commissionSummaryText(record)).toBe(text);
  });
});

describe('loginInviteMessage', () => {
  it.each([
    [{ loginInvite: { status: 'FAILED', message: 'Mail could not be sent.', inviteUrl: 'https://x/j/1' }, joinCode: 'ABCD2345' }, 'Mail could not be sent. Invite link: https://x/j/1'],
    [{ loginInvite: { status: 'FAILED', message: 'Mail could not be sent.' }, joinCode: 'ABCD2345' }, 'Mail could not be sent. Join code: ABCD-2345.'],
    [{ loginInvite: { status: 'SENT', message: 'Invitation sent' }, joinCode: 'ABCD2345' }, 'Share join code ABCD-2345 with this staff member.'],
    [{ loginInvite: { status: 'SENT', message: 'Invitation sent' }, joinCode: null }, null],
  ])('%o', (input, text) => {
    expect(loginInviteMessage(input)).toBe(text);
  });
});

describe('designations', () => {
  it('counts unknown keys as custom and offers shop designations', () => {
    expect(staffDesignationOf('FOO')).toBe('CUSTOM');
    expect(designationsOffered({ businessKind: 'shop', shopSector: 'GROCERY', deliveriesOn: false })).toEqual(['MANAGER', 'SALES_STAFF', 'CASHIER', 'ACCOUNTANT', 'INVENTORY_MANAGER', 'CUSTOM']);
    expect(designationsOffered({ businessKind: 'wholesale', deliveriesOn: true })).toContain('PACKER');
    expect(designationsOffered({ businessKind: 'other', deliveriesOn: true })).toEqual(['MANAGER', 'ACCOUNTANT', 'CUSTOM']);
    expect(commissionKindsFor('INVENTORY_MANAGER')).toEqual(['NONE']);
    expect(commissionKindsFor('FOO')).toHaveLength(5);
  });
});

describe('staffBodySchema', () => {
  const good = {
    name: 'Ravi Kumar', phone: null, email: null, roleKey: 'SALES_STAFF', roleTitle: 'Sales Staff', cashierCode: 'R1', packerCode: null,
    branchId: null, wageRupees: 12000, wagePeriod: 'MONTHLY', paymentFrequency: 'MONTHLY', overtimeRateRupees: null,
    commissionType: 'NONE', commissionPercent: null, commissionAmountRupees: null, joinedAt: '2025-01-01', notes: null, imageUrl: null,
  };
  it.each<[string, Record<string, unknown>, string | null]>([
    ['a good body', {}, null],
    ['a short name', { name: 'R' }, 'Staff name must be at least 2 characters'],
    ['no role', { roleKey: '' }, 'Role is required'],
    ['a percent over 100', { commissionType: 'PERCENT', commissionPercent: 101 }, 'Commission percentage cannot exceed 100'],
    ['percent without a share', { commissionType: 'PERCENT' }, 'Enter a commission percentage'],
    ['fixed without an amount', { commissionType: 'FIXED_PER_SALE' }, 'Enter a commission amount'],
    ['a code with a dash', { cashierCode: 'R-1' }, 'Use letters and numbers only'],
  ])('%s', (_, change, message) => {
    const result = staffBodySchema.safeParse({ ...good, ...change });
    if (message === null) expect(result.success).toBe(true);
    else expect(result.success ? [] : result.error.issues.map((i) => i.message)).toContain(message);
  });
});
