import { describe, expect, it, vi } from 'vitest';
import { readLoanForm } from './loanForm';
import { isRegisteredParty, partyKindLabel } from './parties';
import { fixedAssetFormError, recordFixedAsset } from './fixedAssetFlow';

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

describe('party kinds', () => {
  it.each([
    ['SUPPLIER', '08AAAPS0000A1ZP', true, 'Registered'],
    ['SUPPLIER', '  ', false, 'Non-registered'],
    ['SUPPLIER', null, false, 'Non-registered'],
    ['CUSTOMER', '', false, 'B2C'],
    ['CUSTOMER', '27AAACR5055K1Z5', true, 'Registered'],
  ] as const)('%s %j', (role, gstin, registered, label) => {
    expect(isRegisteredParty(gstin)).toBe(registered);
    expect(partyKindLabel(role, gstin)).toBe(label);
  });
});

describe('recordFixedAsset', () => {
  const keys = { category: 'k-cat', asset: 'k-asset', journal: 'k-journal' };
  const input = { name: ' Split AC ', amountRupees: '45,000', paidVia: 'BANK' as const };
  const now = new Date('2026-11-20T05:00:00.000Z');

  it('creates "Shop equipment" first when there is no category, then the asset, then its journal', async () => {
    const calls: [string, unknown, string][] = [];
    const post = vi.fn(async (path: string, body: unknown, key: string) => {
      calls.push([path, body, key]);
      return { id: key === 'k-cat' ? 'cat-1' : 'x' };
    });
    await recordFixedAsset(input, [], keys, post, now);
    expect(calls).toEqual([
      ['/api/v1/assets', { kind: 'category', name: 'Shop equipment' }, 'k-cat'],
      ['/api/v1/assets', { kind: 'asset', categoryId: 'cat-1', name: 'Split AC', acquisitionDate: '2026-11-20T05:00:00.000Z', costPaise: '4500000' }, 'k-asset'],
      [
        '/api/v1/books/journals',
        {
          narration: 'Fixed asset: Split AC',
          lines: [
            { code: 'FIXED_ASSETS', debitRupees: '45000.00', creditRupees: '' },
            { code: 'BANK', debitRupees: '', creditRupees: '45000.00' },
          ],
        },
        'k-journal',
      ],
    ]);
  });

  it('uses the first category and stops at the first failure', async () => {
    const paths: string[] = [];
    const post = vi.fn(async (path: string, body: unknown) => {
      paths.push(path);
      if ((body as { kind?: string }).kind === 'asset') throw new Error('Could not record asset');
      return { id: '1' };
    });
    await expect(recordFixedAsset(input, [{ id: 'c-9' }, { id: 'c-10' }], keys, post, now)).rejects.toThrow('Could not record asset');
    expect(paths).toEqual(['/api/v1/assets']);
    expect(post.mock.calls[0]?.[1]).toMatchObject({ categoryId: 'c-9' });
  });

  it.each([
    [{ name: ' ', amountRupees: '100', paidVia: 'CASH' as const }, 'Enter what you bought (e.g. AC, fridge, furniture)'],
    [{ name: 'Fridge', amountRupees: '0', paidVia: 'CASH' as const }, 'Enter a valid purchase amount'],
    [{ name: 'Fridge', amountRupees: 'abc', paidVia: 'CASH' as const }, 'Enter a valid purchase amount'],
    [{ name: 'Fridge', amountRupees: '12000', paidVia: 'AP' as const }, null],
  ])('form check %j', (form, error) => {
    expect(fixedAssetFormError(form)).toBe(error);
  });
});
