import { describe, expect, it } from 'vitest';
import { ErrorCodes, errorCodeText, isErrorCode } from './errorCodes';

describe('error codes', () => {
  it('names every code after itself', () => {
    for (const [name, code] of Object.entries(ErrorCodes)) expect(code).toBe(name);
    expect(Object.keys(ErrorCodes)).toHaveLength(39);
  });

  it.each<[string, string | null]>([
    ['NOT_FOUND', "The item you're looking for wasn't found."],
    ['BUSINESS_RULE', null],
    ['REQUEST_TIMEOUT', null],
    ['toString', null],
    ['__proto__', null],
  ])('%s', (code, expected) => {
    expect(errorCodeText(code)).toBe(expected);
    expect(isErrorCode(code)).toBe(code === 'NOT_FOUND' || code === 'BUSINESS_RULE');
  });
});
