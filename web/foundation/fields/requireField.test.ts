import { describe, expect, it } from 'vitest';
import { firstValidationIssue, requireField, requirePersonName, requireSelect } from './requireField';
import { formatIndianPinInput, validateIndianPin } from './pin';

describe('form-side checks', () => {
  it('asks to fill in or select with the label in lower case', () => {
    expect(requireField('  ', 'Shop Name')).toBe('Please fill in shop name');
    expect(requireField('x', 'Shop Name')).toBeNull();
    expect(requireSelect('', 'Business Type')).toBe('Please select business type');
    expect(requireSelect(null, 'Branch')).toBe('Please select branch');
    expect(requireSelect(0, 'Branch')).toBeNull();
  });

  it('capitalises the label of a person name', () => {
    expect(requirePersonName('')).toBe('Please fill in name');
    expect(requirePersonName('a')).toBe('Name must be at least 2 characters');
    expect(requirePersonName('a', 'contact person')).toBe('Contact person must be at least 2 characters');
  });

  it('answers the first issue of a list', () => {
    expect(firstValidationIssue([null, undefined, 'second', 'third'])).toBe('second');
    expect(firstValidationIssue([null, null])).toBeNull();
  });
});

describe('PIN codes', () => {
  it.each([
    ['', 'PIN code is required'],
    ['5600', 'PIN code must be 6 digits'],
    ['560 001', null],
  ])('validateIndianPin(%j) = %j', (pin, expected) => {
    expect(validateIndianPin(pin)).toBe(expected);
  });

  it('keeps the first six digits while typing', () => {
    expect(formatIndianPinInput('560-0019')).toBe('560001');
  });
});
