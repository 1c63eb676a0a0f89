import { describe, expect, it } from 'vitest';
import { applyKeypadKey, changeToReturnText, checkCashTender, computeCashTender, exactCashText, readQuickCash } from './cashTender';
import { checkSplitPayment, readSplitParts, splitRemainderText } from './splitPayment';

describe('cash at the counter', () => {
  it.each([
    ['500', 499.5, { receivedRupees: 500, changeRupees: 0.5, balanceDueRupees: 0 }],
    ['400', 499.5, { receivedRupees: 400, changeRupees: 0, balanceDueRupees: 99.5 }],
    ['abc', 100, { receivedRupees: 0, changeRupees: 0, balanceDueRupees: 100 }],
    ['-20', 100, { receivedRupees: 0, changeRupees: 0, balanceDueRupees: 100 }],
    ['1,000', 999.995, { receivedRupees: 1000, changeRupees: 0, balanceDueRupees: 0 }],
  ])('received %j against %d', (received, due, tender) => {
    expect(computeCashTender(received, due)).toEqual(tender);
  });

  it('"Exact" rounds the total up and the change shows the paise back', () => {
    const exact = exactCashText(499.5);
    expect(exact).toBe('500');
    expect(changeToReturnText(computeCashTender(exact, 499.5))).toBe('₹0.50');
    expect(changeToReturnText(computeCashTender('400', 499.5))).toBe('Short ₹99.50');
    expect(exactCashText(500)).toBe('500');
  });

  it.each([
    [{ cashReceivedRupees: '' }, 'Enter cash received — at least ₹499.50'],
    [
      { cashReceivedRupees: '400' },
      'Cash received is ₹400.00 but ₹499.50 is due (short ₹99.50). Use Udhaar for credit sales, or collect full cash.',
    ],
    [{ cashReceivedRupees: '499.50' }, null],
    [{ cashReceivedRupees: '499.496' }, null],
    [{ cashReceivedRupees: '', quickCash: true }, null],
    [{ cashReceivedRupees: '', paymentMethod: 'UPI' }, null],
    [{ cashReceivedRupees: '', splitPayment: true }, null],
    [{ cashReceivedRupees: '', tenderDueRupees: 0 }, null],
  ])('cash check %j', (over, text) => {
    const input = { paymentMethod: 'CASH', splitPayment: false, quickCash: false, tenderDueRupees: 499.5, ...over };
    expect(checkCashTender(input)).toBe(text);
  });

  it.each([
    [null, true],
    ['true', true],
    ['0', true],
    ['false', false],
  ])('quick cash stored as %j is %s', (stored, on) => {
    expect(readQuickCash(stored)).toBe(on);
  });

  it('types on the keypad, ignoring a second point and a third decimal', () => {
    const keys = ['1', '2', '.', '5', '.', '0', '7', 'back', 'back', 'back', '9'] as const;
    const seen = keys.reduce<string[]>((texts, key) => [...texts, applyKeypadKey(texts.at(-1) ?? '', key)], []);
    expect(seen).toEqual(['1', '12', '12.', '12.5', '12.5', '12.50', '12.50', '12.5', '12.', '12', '129']);
    expect(applyKeypadKey('', '.')).toBe('0.');
  });
});

describe('split between cash and UPI or card', () => {
  it.each([
    ['400', 1000, '600.00'],
    ['1200', 1000, '0.00'],
    ['', 1000, '1000.00'],
    ['abc', 1000, ''],
    ['333.333', 1000, '666.67'],
  ])('cash %j of %d fills %j', (typed, due, rest) => {
    expect(splitRemainderText(due, typed)).toBe(rest);
  });

  it.each([
    ['400', '600', null],
    ['400', '600.02', null],
    ['400', '600.03', 'Payment fully not received'],
    ['1200', '0.00', 'Payment fully not received'],
    ['0', '1000', 'Payment fully not received'],
    ['', '', 'Payment fully not received'],
  ])('cash %j + other %j on 1000', (cash, other, text) => {
    expect(checkSplitPayment(1000, readSplitParts(cash, other))).toBe(text);
  });
});
