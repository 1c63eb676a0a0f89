import { describe, expect, it, vi } from 'vitest';
import {
  chooseScheme,
  holdMinutesForSave,
  invoiceSaveProblem,
  numberingChoiceOf,
  readNextNumber,
  runOwnerSave,
  storedNumbering,
  terminalKeyForSave,
  terminalKeyShown,
  visibleInvoiceSettingsTabs,
  type NumberingChoice,
} from './invoiceSettingsForm';

describe('bill numbering', () => {
  it.each([
    [{ scheme: 'continuous', reset: 'fiscal_year' }, 'fy', 'fiscal_year'],
    [{ scheme: 'continuous', reset: 'never' }, 'continuous', 'never'],
    [{ scheme: 'daily', reset: 'fiscal_year' }, 'daily', 'never'],
    [{ scheme: 'custom', reset: 'fiscal_year' }, 'custom', 'never'],
  ] as [NumberingChoice, string, string][])('stores %j as %s / %s', (choice, scheme, reset) => {
    expect(storedNumbering(choice)).toEqual({ billNumberScheme: scheme, continuousReset: reset });
  });

  it.each([
    ['continuous', 'fiscal_year', { scheme: 'continuous', reset: 'fiscal_year' }],
    ['continuous', 'never', { scheme: 'continuous', reset: 'never' }],
    ['fy', undefined, { scheme: 'continuous', reset: 'fiscal_year' }],
    [undefined, undefined, { scheme: 'continuous', reset: 'fiscal_year' }],
    ['daily', 'fiscal_year', { scheme: 'daily', reset: 'never' }],
  ])('reads back %s / %s', (scheme, reset, choice) => {
    expect(numberingChoiceOf(scheme, reset)).toEqual(choice);
  });

  it('starts a continuous series chosen from another scheme with the yearly reset', () => {
    expect(chooseScheme({ scheme: 'daily', reset: 'never' }, 'continuous')).toEqual({ scheme: 'continuous', reset: 'fiscal_year' });
  });

  it.each([
    ['12', { value: 12 }],
    ['0', { problem: 'Enter a whole number of 1 or more' }],
    ['2.5', { problem: 'Enter a whole number of 1 or more' }],
  ])('reads the next number %s', (text, answer) => {
    expect(readNextNumber(text)).toEqual(answer);
  });
});

describe('save checks', () => {
  const base = { kind: 'TAX' as const, phone: '', email: '', gstin: '', registration: 'unregistered' };
  it.each([
    [{ gstin: '08AAKFS4321M1Z' }, 'GSTIN must be exactly 15 characters (you entered 14)'],
    [{ gstin: '', registration: 'unregistered' }, null],
    [{ gstin: '', registration: 'regular' }, 'Enter your 15-character GSTIN for Regular or Composition registration'],
    [{ gstin: '08aakfs4321m1zv', registration: 'regular' }, null],
    [{ gstin: '08AAKFS4321M1ZX', registration: 'regular' }, expect.stringContaining('Enter a valid GSTIN — check format and last character')],
    [{ kind: 'RETAIL' as const, gstin: '123' }, null],
    [{ phone: '12345' }, 'Enter a 10-digit mobile number'],
  ])('%j', (change, problem) => {
    expect(invoiceSaveProblem({ ...base, ...change })).toEqual(problem);
  });

  it.each([
    ['0', 1],
    ['abc', 30],
    ['90.4', 90],
    ['5000', 1440],
  ])('sends a hold time of %s as %i minutes', (text, minutes) => {
    expect(holdMinutesForSave(text)).toBe(minutes);
  });

  it('sends the checkout rules before the settings, and stops at the first failure', async () => {
    const order: string[] = [];
    const checkout = vi.fn(async () => void order.push('checkout'));
    const settings = vi.fn(async () => void order.push('settings'));
    expect(await runOwnerSave({ problem: null, checkout, settings })).toEqual({ ok: true });
    expect(order).toEqual(['checkout', 'settings']);

    const refused = await runOwnerSave({ problem: 'GSTIN must be exactly 15 characters (you entered 14)', checkout, settings });
    expect(refused).toEqual({ ok: false, message: 'GSTIN must be exactly 15 characters (you entered 14)' });
    const failing = await runOwnerSave({ problem: null, checkout: () => Promise.reject(new Error('x')), settings });
    expect(failing).toEqual({ ok: false, message: 'Could not save checkout settings' });
    expect(settings).toHaveBeenCalledTimes(1);
  });
});

describe('card machine keys', () => {
  it.each([
    ['', true, '********'],
    ['k2', true, 'k2'],
    ['', false, undefined],
  ])('typed %j with a stored key %s is sent as %j', (typed, stored, sent) => {
    expect(terminalKeyForSave(typed, stored)).toBe(sent);
  });

  it('never shows the stored key itself', () => {
    expect(terminalKeyShown('', true)).toBe('********');
  });
});

describe('tabs', () => {
  it('limits the billing setup to printing, UPI and the card machine', () => {
    expect(visibleInvoiceSettingsTabs('billing-setup', false).map((tab) => tab.label)).toEqual(['Printing', 'Card machine', 'UPI ID']);
    expect(visibleInvoiceSettingsTabs('owner', true).some((tab) => tab.id === 'payments')).toBe(false);
  });
});
