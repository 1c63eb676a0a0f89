import { describe, expect, it } from 'vitest';
import { validateSecurePassword } from './password';

describe('validateSecurePassword', () => {
  // Each row breaks exactly the rule it names, and any earlier rule holds.
  it.each([
    ['', 'Please enter your password'],
    ['Ab1', 'Password must be at least 8 characters'],
    [`Ab1${'x'.repeat(126)}`, 'Password must be at most 128 characters'],
    ['Abcd 1234', 'Password cannot contain spaces'],
    ['ABCD12345', 'Password must include a lowercase letter'],
    ['abcd12345', 'Password must include an uppercase letter'],
    ['Abcdefghi', 'Password must include a number'],
    ['Abcdefg1', null],
    [`Ab1${'x'.repeat(125)}`, null],
  ])('%j → %j', (password, expected) => {
    expect(validateSecurePassword(password)).toBe(expected);
  });

  it('puts the length rules before the blank rule', () => {
    expect(validateSecurePassword('a b')).toBe('Password must be at least 8 characters');
  });
});
