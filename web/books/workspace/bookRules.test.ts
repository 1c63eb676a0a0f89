import { describe, expect, it } from 'vitest';
import { formatINR } from '@/foundation/format/formatINR';
import { buildCsv } from './csv';
import { journalReadyToPost, journalTotals, journalLinesToSend } from './journalTotals';
import { parseTrialBalanceCsv } from './trialBalanceCsv';
import {
  actionBadgeText,
  buildActionQueue,
  fixQueueHeading,
  importOutcome,
  netProfitLine,
  periodLockable,
  reasonLongEnough,
  unpostedNotice,
} from './workQueues';

describe('journalTotals', () => {
  it.each([
    [[['CASH', '0.10', ''], ['CASH', 0.2, ''], ['SALES', '', '0.30']], 30n, 30n, true, 'Dr 0.30 / Cr 0.30'],
    [[['CASH', '0', ''], ['SALES', '', '0']], 0n, 0n, false, 'Dr 0.00 / Cr 0.00'],
    [[['CASH', '100', ''], ['SALES', '', '50']], 10000n, 5000n, false, 'Dr 100.00 / Cr 50.00 — not balanced'],
    [[['CASH', 'abc', ''], ['SALES', '', '12.5']], 0n, 1250n, false, 'Dr 0.00 / Cr 12.50 — not balanced'],
  ] as const)('%j', (rows, debit, credit, balanced, text) => {
    const lines = rows.map(([code, debitRupees, creditRupees]) => ({ code, debitRupees, creditRupees }));
    expect(journalTotals(lines)).toEqual({ debitPaise: debit, creditPaise: credit, balanced, text });
  });

  it('drops empty lines and refuses a line with both sides', () => {
    const lines = [
      { code: ' cash ', debitRupees: '10', creditRupees: '' },
      { code: 'SALES', debitRupees: '', creditRupees: '10' },
      { code: '  ', debitRupees: '', creditRupees: '' },
    ];
    expect(journalLinesToSend(lines)).toEqual([
      { code: 'CASH', debitRupees: '10.00', creditRupees: '0.00' },
      { code: 'SALES', debitRupees: '0.00', creditRupees: '10.00' },
    ]);
    expect(journalReadyToPost('Bank charges', lines)).toBe(true);
    expect(journalReadyToPost('  ', lines)).toBe(false);
    const both = [
      { code: 'CASH', debitRupees: '10', creditRupees: '10' },
      { code: 'SALES', debitRupees: '10', creditRupees: '10' },
    ];
    expect(journalTotals(both).balanced).toBe(true);
    expect(journalReadyToPost('x', both)).toBe(false);
  });
});

describe('buildCsv', () => {
  it('quotes every cell, doubles quotes and guards formulas', () => {
    expect(
      buildCsv([
        ['Code', 'Account'],
        ['CASH', 'Ram "the" shop', '-2500', -2500, 12n],
        ['=HYPERLINK("x")', '+91 98', '@sum', '-x', ''],
      ]),
    ).toBe(
      '"Code","Account"\n"CASH","Ram ""the"" shop","-2500","-2500","12"\n' +
        '"\'=HYPERLINK(""x"")","\'+91 98","\'@sum","\'-x",""',
    );
  });
});

describe('parseTrialBalanceCsv', () => {
  it.each([
    ['Account name,Debit,Credit\nCash,50000,0\nCapital,0,50000', [['Cash', 50000, 0], ['Capital', 0, 50000]]],
    ['Particulars,Dr,Cr\n\n  Stock , 1200.50 ,\nOnly name,5', [['Stock', 1200.5, 0]]],
    ['"Cash","1,000.50",0', [['Cash', 1000.5, 0]]],
    ['Cash, and bank\t1,000.50\t0', [['Cash, and bank', 1000.5, 0]]],
    [',10,0\nLEDGER,1,2', []],
  ])('%j', (text, rows) => {
    expect(parseTrialBalanceCsv(text)).toEqual(
      rows.map(([name, debitRupees, creditRupees]) => ({ name, debitRupees, creditRupees })),
    );
  });
});

describe('work queues', () => {
  it('puts the unposted item first and counts the badge', () => {
    const status = {
      unpostedBooks: { unpostedSales: 3 },
      gstinConfigured: true,
      certification: { rolloutStage: 'PRODUCTION' },
    };
    const queue = buildActionQueue({ status, blockers: 2 });
    expect(queue.map((i) => i.title)).toEqual(['3 unposted tax source(s)', '2 compliance blocker(s)']);
    expect(queue[1]?.tone).toBe('danger');
    expect(actionBadgeText(queue.length)).toBe('2 actions needed');
    expect(actionBadgeText(1)).toBe('1 action needed');
    expect(actionBadgeText(0)).toBe('Ready for review');
  });

  it('names the rollout stage, red on a failed certification, and the missing GSTIN last', () => {
    const queue = buildActionQueue({
      status: { certification: { rolloutStage: 'CANARY', status: 'FAIL' }, postingQueue: { failedServerOutbox: 1 } },
      blockers: 0,
    });
    expect(queue.map((i) => [i.title, i.tone])).toEqual([
      ['1 failed posting item(s)', 'danger'],
      ['Books rollout: CANARY', 'danger'],
      ['GSTIN missing', 'warning'],
    ]);
    const guarded = buildActionQueue({
      status: { gstinConfigured: true, accountingFlags: { complianceGuardEnabled: true } },
      blockers: 0,
      preparations: [{ artifactType: 'GSTR1', status: 'FROZEN' }],
    });
    expect(guarded.map((i) => [i.title, i.tone])).toEqual([
      ['Freeze GSTR prep (GSTR3B)', 'warning'],
      ['Books rollout: SHADOW', 'plain'],
    ]);
  });

  it.each([
    [0, 'Nothing needs your attention right now.'],
    [1, '1 thing need a quick fix'],
    [3, '3 things need a quick fix'],
  ])('fix queue heading of %i', (n, text) => {
    expect(fixQueueHeading(n)).toBe(text);
  });

  it('says what is unposted', () => {
    expect(unpostedNotice({ unpostedBooks: { unpostedSales: 4, unpostedExpenses: 1 } })).toBe(
      'Unposted to ledger: 4 sale(s), 1 expense(s).',
    );
    expect(unpostedNotice({ unpostedBooks: {} })).toBeNull();
  });

  it.each([
    ['ab', false],
    [' abc ', true],
  ])('a reason %j is enough: %s', (text, ok) => {
    expect(reasonLongEnough(text)).toBe(ok);
  });

  it.each([
    [{ salesPosted: 4, errors: [] }, 'posting-queue', 'Imported 4 shop bill(s) to the ledger — original records kept.', undefined],
    [{ salesPosted: 4, errors: ['Bill 7 has no lines'] }, 'posting-queue', 'Imported 4 shop bill(s) to the ledger — original records kept.', 'Import failed: Bill 7 has no lines'],
    [{ errors: [{ message: 'Month is locked' }] }, 'posting-queue', undefined, 'Import failed: Month is locked'],
    [{}, 'posting-queue', 'All shop bills are already in the ledger.', undefined],
    [{ salesPosted: 1 }, 'trial-balance', 'Added 1 bill to your money book (existing shop data kept).', undefined],
    [{ salesPosted: 2, purchasesPosted: 1 }, 'trial-balance', 'Added 3 bills to your money book (existing shop data kept).', undefined],
    [{ errors: ['x'] }, 'trial-balance', undefined, 'Could not import shop bills to books: x'],
    [{}, 'trial-balance', 'All shop bills are already in your money book.', undefined],
  ] as const)('import answer %j in %s', (answer, view, success, failure) => {
    expect(importOutcome(answer, view)).toEqual({
      success,
      failure,
    });
  });

  it.each([
    [-2500n, 'Net loss: ₹25', 'danger', false],
    [0n, 'Net profit: ₹0', 'plain', true],
    [1234500n, 'Net profit: ₹12,345', 'success', false],
  ] as const)('net line of %s', (paise, text, tone, breakEven) => {
    expect(netProfitLine(paise, formatINR)).toEqual({ text, tone, breakEven });
  });

  it('locks no hard-locked period', () => {
    expect(periodLockable('HARD_LOCKED')).toBe(false);
    expect(periodLockable('OPEN')).toBe(true);
  });
});
