import { describe, expect, it } from 'vitest';
import {
  adjustmentBody,
  canRemind,
  creditTotalPaidPaise,
  entryReference,
  newCreditAccountBody,
  paymentBody,
  reminderSettingPatch,
} from './credit';

describe('udhaar forms', () => {
  it('reads a new account: trimmed name, digits of the phone, a blank opening balance as 0', () => {
    expect(newCreditAccountBody(' Ramesh ', '98-765 43210', '')).toEqual({
      ok: true,
      body: { customerName: 'Ramesh', phone: '9876543210', balanceRupees: 0 },
    });
    expect(newCreditAccountBody('Ramesh', '', '1250.505')).toEqual({
      ok: true,
      body: { customerName: 'Ramesh', phone: null, balanceRupees: 1250.51 },
    });
    expect(newCreditAccountBody(' R ', '9876543210', '0')).toEqual({ ok: false, problem: 'Customer name is required' });
  });

  it.each([
    ['0', null],
    ['', null],
    ['abc', null],
    ['0.004', null],
    ['-50', -50],
    ['12.345', 12.35],
  ])('adjustment %j → %j', (typed, delta) => {
    const checked = adjustmentBody('c1', typed);
    if (delta === null) expect(checked).toEqual({ ok: false, problem: 'Enter a non-zero adjustment amount' });
    else expect(checked).toEqual({ ok: true, body: { creditId: 'c1', deltaRupees: delta } });
  });

  it.each([
    ['0', null],
    ['abc', null],
    ['0.004', null],
    ['-5', null],
    ['250.50', 250.5],
    ['0.005', 0.01],
  ])('payment %j → %j', (typed, amount) => {
    const checked = paymentBody('c1', typed, 'k1');
    if (amount === null) expect(checked).toEqual({ ok: false, problem: 'Enter payment amount' });
    else expect(checked).toEqual({ ok: true, body: { clientId: 'k1', creditId: 'c1', amountRupees: amount } });
  });

  it.each([
    ['daysBetweenReminders', '7', 7, null],
    ['daysBetweenReminders', '14', 7, { daysBetweenReminders: 14 }],
    ['daysBetweenReminders', '0', 7, null],
    ['daysBetweenReminders', '91', 7, null],
    ['idleDaysBeforeReminder', '0', 7, { idleDaysBeforeReminder: 0 }],
    ['minBalanceRupees', 'abc', 0, null],
    ['minBalanceRupees', '', 0, null],
    ['minBalanceRupees', '500', 0, { minBalanceRupees: 500 }],
    ['minBalanceRupees', '-1', 0, null],
  ] as const)('reminder %s typed %j over %j → %j', (field, typed, stored, patch) => {
    expect(reminderSettingPatch(field, typed, stored)).toEqual(patch);
  });
});

describe('udhaar figures', () => {
  it('pays out of purchases less balance, in whole paise', () => {
    expect(creditTotalPaidPaise({ totalPurchasesPaise: '185000', balancePaise: '99950' })).toBe(85050n);
    expect(creditTotalPaidPaise({ balancePaise: '0' })).toBe(0n);
  });

  it('offers Remind only while something is owed', () => {
    expect([canRemind({ balancePaise: '125000' }), canRemind({ balancePaise: '0' }), canRemind({ balancePaise: '-100' })]).toEqual([
      true,
      false,
      false,
    ]);
  });

  it('names a ledger line by its bill, else its notes, else a dash', () => {
    expect(entryReference({ shopSale: { billNumber: 'SS/26-27/0004' }, notes: 'x' })).toBe('SS/26-27/0004');
    expect(entryReference({ shopSale: null, notes: ' Opening balance ' })).toBe('Opening balance');
    expect(entryReference({ shopSale: null, notes: null })).toBe('—');
  });
});
