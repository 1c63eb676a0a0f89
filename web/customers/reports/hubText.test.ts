import { describe, expect, it } from 'vitest';
import { comparisonPercentText, salesTileHint } from './hubText';

describe('salesTileHint', () => {
  it.each([
    [{ salesPaise: '170000', invoiceCount: 17, paymentSplit: { CASH: 5, UPI: 9, CARD: 1, BANK: 2 } }, '17 invoices · avg ₹100 · UPI 9 · CASH 5 · BANK 2'],
    [{ salesPaise: '0', invoiceCount: 0, paymentSplit: {} }, '0 invoices'],
    [{ salesPaise: '1000', invoiceCount: 3, paymentSplit: { CASH: 3, UPI: 0 } }, '3 invoices · avg ₹3.33 · CASH 3'],
    [{ salesPaise: '1001', invoiceCount: 2, paymentSplit: null }, '2 invoices · avg ₹5.01'],
  ])('%j', (input, hint) => {
    expect(salesTileHint(input)).toBe(hint);
  });
});

describe('comparisonPercentText', () => {
  it.each([
    [-3.04, '-3.0%', false],
    [0, '+0.0%', true],
    [12.36, '+12.4%', true],
    [-0.04, '-0.0%', false],
  ])('%f', (delta, text, positive) => {
    expect(comparisonPercentText(delta)).toEqual({ text, positive });
  });
});
