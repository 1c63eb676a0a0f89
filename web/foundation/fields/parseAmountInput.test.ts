import { describe, expect, it } from 'vitest';
import { parseAmountInput } from './parseAmountInput';

describe('parseAmountInput', () => {
  it.each([
    ['', undefined, { ok: false, error: 'Please enter an amount' }],
    ['', 'price', { ok: false, error: 'Please enter a price' }],
    ['abc', undefined, { ok: false, error: 'Please enter a valid amount' }],
    ['0x10', undefined, { ok: false, error: 'Please enter a valid amount' }],
    ['Infinity', 'price', { ok: false, error: 'Please enter a valid price' }],
    ['0', undefined, { ok: false, error: 'Amount must be greater than zero' }],
    ['-5', 'price', { ok: false, error: 'Price must be greater than zero' }],
    [' 1,234.50 ', undefined, { ok: true, value: 1234.5 }],
    ['.5', undefined, { ok: true, value: 0.5 }],
  ])('%j (%s) → %j', (text, label, expected) => {
    expect(parseAmountInput(text, label)).toEqual(expected);
  });
});
