import { describe, expect, it } from 'vitest';
import {
  formatIndianMobileDigitsInput,
  formatPhoneInput,
  indianLocalMobileDigits,
  validatePhoneOptional,
  validatePhoneRequired,
} from './phone';

describe('Indian mobile numbers', () => {
  it.each([
    ['+91 98765 43210', '9876543210'],
    ['919876543210', '9876543210'],
    ['09876543210', '9876543210'],
    ['98765-43210', '9876543210'],
    ['12345', ''],
    ['9198765432', '9198765432'],
    ['+1 415 555 0100', ''],
  ])('local digits of %j are %j', (text, expected) => {
    expect(indianLocalMobileDigits(text)).toBe(expected);
  });

  it.each([
    ['', null, 'Mobile number is required'],
    ['+91 98765 43210', null, null],
    ['09876543210', null, null],
    ['5876543210', 'Indian mobile numbers start with 6, 7, 8, or 9', 'Indian mobile numbers start with 6, 7, 8, or 9'],
    ['98765', 'Enter a 10-digit mobile number', 'Enter a 10-digit mobile number'],
  ])('%j: optional %j, required %j', (text, optional, required) => {
    expect(validatePhoneOptional(text)).toBe(optional);
    expect(validatePhoneRequired(text)).toBe(required);
  });

  it.each([
    // A pasted number with its country code keeps the local digits, not the first ten.
    ['+91 98765 43210', '9876543210'],
    ['+91-98765-43210', '9876543210'],
    ['0091 98765 43210', '9876543210'],
    ['098765 43210', '9876543210'],
    ['98765 43210 99', '9876543210'],
    ['9876a5', '98765'],
    ['', ''],
  ])('the field turns %j into %j', (text, expected) => {
    expect(formatIndianMobileDigitsInput(text)).toBe(expected);
    expect(formatPhoneInput(text)).toBe(expected);
  });

  it('ends with the local number when "+91" is typed by hand, key by key', () => {
    let field = '';
    for (const key of '+91 9876543210') field = formatPhoneInput(field + key);
    expect(field).toBe('9876543210');
  });
});
