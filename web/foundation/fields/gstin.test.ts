import { describe, expect, it } from 'vitest';
import { formatGstinInput, gstinCheckCharacter, gstinStateCode, isValidGstin, normalizeGstin, validateGstinOptional } from './gstin';
import { GSTIN_HINT, GSTIN_SAMPLE } from './fieldLimits';
import { normalizeStateCode, stateName } from './gstStates';

describe('GSTIN', () => {
  it.each([
    ['', null],
    ['27ABCDE1234F1Z', 'GSTIN must be exactly 15 characters'],
    ['27ABCDE1234F0Z0', `Enter a valid GSTIN (${GSTIN_HINT})`],
    ['27ABCDE1234F1Y0', `Enter a valid GSTIN (${GSTIN_HINT})`],
    [' 27abcde1234f1z0 ', null],
    ['27ABCDE1234F1Z9', null],
  ])('validateGstinOptional(%j) = %j', (gstin, expected) => {
    expect(validateGstinOptional(gstin)).toBe(expected);
  });

  it('checks the check character only in isValidGstin', () => {
    // Right form, wrong last character.
    expect(validateGstinOptional('27ABCDE1234F1Z9')).toBeNull();
    expect(isValidGstin('27ABCDE1234F1Z9')).toBe(false);
    expect(isValidGstin(GSTIN_SAMPLE)).toBe(true);
    expect(isValidGstin('29AAGCB7383J1Z4')).toBe(true);
    expect(isValidGstin('27aagcb7383j1z4')).toBe(false);
  });

  it('computes the check character from the weighted sum', () => {
    expect(gstinCheckCharacter('29AAGCB7383J1Z')).toBe('4');
    expect(gstinCheckCharacter('27ABCDE1234F1Z')).toBe('0');
    expect(gstinCheckCharacter('27ABCDE1234F1')).toBeNull();
    expect(gstinCheckCharacter('27ABCDE1234F1#')).toBeNull();
  });

  it('formats, normalises and reads the state', () => {
    expect(formatGstinInput('27-abcde 1234f1z0xyz')).toBe('27ABCDE1234F1Z0');
    expect(normalizeGstin(' 27ab cde ')).toBe('27ABCDE');
    expect(gstinStateCode('29AAGCB7383J1Z4')).toBe('29');
    expect(gstinStateCode('AB123')).toBeNull();
  });
});

describe('GST states', () => {
  it.each<[string | number, string | null, string | null]>([
    [7, '07', 'Delhi'],
    ['7', '07', 'Delhi'],
    [' 29 ', '29', 'Karnataka'],
    ['karnataka', '29', 'Karnataka'],
    ['KARNATAKA', '29', 'Karnataka'],
    ['Dadra and Nagar Haveli and Daman and Diu', '26', 'Dadra and Nagar Haveli and Daman and Diu'],
    [28, '28', null],
    ['25', '25', null],
    ['Atlantis', null, null],
    ['123', null, null],
  ])('%j → code %j, name %j', (value, code, name) => {
    expect(normalizeStateCode(value)).toBe(code);
    expect(stateName(value)).toBe(name);
  });
});
