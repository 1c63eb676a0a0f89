import { describe, expect, it } from 'vitest';
import {
  formatCustomerNameInput,
  formatCustomerNameLive,
  validateCustomerNameOptional,
  validateOrganizationName,
  validatePersonName,
} from './names';

describe('customer names', () => {
  it.each([
    ['mEERA  ka', 'Meera Ka', 'Meera Ka'],
    ['meera ', 'Meera', 'Meera '],
    ['meera   ', 'Meera', 'Meera '],
    ['   ', '', ' '],
    ['', '', ''],
    ['  RAVI\tkumar  SHARMA', 'Ravi Kumar Sharma', 'Ravi Kumar Sharma'],
  ])('%j → %j (while typing %j)', (text, done, live) => {
    expect(formatCustomerNameInput(text)).toBe(done);
    expect(formatCustomerNameLive(text)).toBe(live);
  });
});

describe('name rules', () => {
  it.each([
    ['', undefined, 'Please fill in name'],
    ['A', undefined, 'Name must be at least 2 characters'],
    ['x'.repeat(101), undefined, 'Name must be at most 100 characters'],
    ['', 'Full name', 'Please fill in full name'],
    [' A ', 'Owner name', 'Owner name must be at least 2 characters'],
    ['Meera', undefined, null],
  ])('validatePersonName(%j, %j) = %j', (value, label, expected) => {
    expect(validatePersonName(value, label)).toBe(expected);
  });

  it.each([
    ['', 'Please fill in organization name'],
    ['X', 'Organization name must be at least 2 characters'],
    ['x'.repeat(101), 'Organization name must be at most 100 characters'],
    ['Meera Stores', null],
  ])('validateOrganizationName(%j) = %j', (value, expected) => {
    expect(validateOrganizationName(value)).toBe(expected);
  });

  it('limits an optional customer name', () => {
    expect(validateCustomerNameOptional('')).toBeNull();
    expect(validateCustomerNameOptional('x'.repeat(101))).toBe('Customer name must be at most 100 characters');
  });
});
