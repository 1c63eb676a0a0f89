import { describe, expect, it } from 'vitest';
import { assertValidUpiVpa, buildUpiUri } from './upiUri';

describe('cleaning a typed UPI address', () => {
  it.each([
    ['sharmastores@okbank', 'sharmastores@okbank'],
    ['  sharma stores @ okbank ', 'sharmastores@okbank'],
    ['+919876543210@ybl', '9876543210@ybl'],
    ['919876543210@ybl', '9876543210@ybl'],
    ['9123456789@ybl', '9123456789@ybl'],
    ['upi://pay?pa=shop%40okbank&pn=Sharma%20Stores&cu=INR', 'shop@okbank'],
    ['UPI://pay?pn=Shop&pa=priya.verma@okaxis', 'priya.verma@okaxis'],
  ])('%j → %s', (typed, cleaned) => {
    expect(assertValidUpiVpa(typed)).toBe(cleaned);
  });

  it.each(['', '   ', 'shop', 'shop@ok-bank', 'upi://pay?pn=Shop', '+91@ybl', 42, null])('%j is refused', (typed) => {
    expect(() => assertValidUpiVpa(typed)).toThrow('Enter a valid UPI ID like name@bank');
  });
});

describe('the payment address in a QR code', () => {
  it.each([
    {
      input: { vpa: ' sharmastores@okbank ', payeeName: 'Sharma Stores', amountRupees: 499.5, note: 'Bill INV-12' },
      uri: 'upi://pay?pa=sharmastores@okbank&pn=Sharma%20Stores&am=499.50&cu=INR&tn=Bill%20INV-12',
    },
    { input: { vpa: 'shop@okbank' }, uri: 'upi://pay?pa=shop@okbank&cu=INR' },
    { input: { vpa: 'shop@okbank', payeeName: '  ', amountRupees: 0, note: '' }, uri: 'upi://pay?pa=shop@okbank&cu=INR' },
    { input: { vpa: 'shop@okbank', amountRupees: -5 }, uri: 'upi://pay?pa=shop@okbank&cu=INR' },
    { input: { vpa: 'shop@okbank', amountRupees: '1200' }, uri: 'upi://pay?pa=shop@okbank&am=1200.00&cu=INR' },
    {
      input: { vpa: 'shop@okbank', payeeName: 'Rao & Sons+Co', note: 'a=b?c/d#e' },
      uri: 'upi://pay?pa=shop@okbank&pn=Rao%20%26%20Sons%2BCo&cu=INR&tn=a%3Db%3Fc%2Fd%23e',
    },
    { input: { vpa: 'shop@okbank', payeeName: 'शर्मा' }, uri: 'upi://pay?pa=shop@okbank&pn=%E0%A4%B6%E0%A4%B0%E0%A5%8D%E0%A4%AE%E0%A4%BE&cu=INR' },
  ])('$uri', ({ input, uri }) => {
    expect(buildUpiUri(input)).toBe(uri);
  });
});
