import { describe, expect, it } from 'vitest';
import { isValidUpiVpa, shouldShowUpiQrOnInvoice } from './upiQr';

describe('payment QR on a bill', () => {
  it.each([
    ['shop@okbank', true],
    ['  name.surname-1_x@ybl ', true],
    ['a@bank', false],
    ['shop@ok-bank', false],
    ['shop@', false],
    ['shop okbank', false],
  ])('%s is a UPI address: %s', (vpa, expected) => {
    expect(isValidUpiVpa(vpa)).toBe(expected);
  });

  it.each([
    { input: { vpa: 'shop@okbank' }, expected: true },
    { input: { vpa: 'shop@okbank', branchAllowsQr: false }, expected: false },
    { input: { vpa: 'shop@okbank', branchAllowsQr: false, savedShowFlag: true }, expected: true },
    { input: { vpa: 'shop@okbank', savedShowFlag: false }, expected: false },
    { input: { vpa: 'nope', savedShowFlag: true }, expected: false },
  ])('shows for $input: $expected', ({ input, expected }) => {
    expect(shouldShowUpiQrOnInvoice(input)).toBe(expected);
  });
});
