import { describe, expect, it } from 'vitest';
import { validationDetailText } from './validationDetailText';

describe('validationDetailText', () => {
  it.each<[string, Record<string, unknown>, string]>([
    ['missing field', { path: ['customerName'], code: 'invalid_type', received: 'undefined' }, 'Please fill in customer name'],
    ['null field', { path: ['items', 0, 'unitPrice'], code: 'invalid_type', received: 'null' }, 'Please fill in unit price'],
    ['wrong type', { path: ['quantity'], code: 'invalid_type', received: 'string' }, 'Please enter a valid quantity'],
    ['short string', { path: ['shopName'], code: 'too_small', origin: 'string' }, 'shop name is too short'],
    ['small number', { path: ['amountRupees'], code: 'too_small', origin: 'number' }, 'amount rupees must be greater than zero'],
    ['email format', { path: ['owner', 'email'], code: 'invalid_format' }, 'Please enter a valid email address'],
    ['other format, own message', { path: ['gstin'], code: 'invalid_format', message: 'GSTIN looks wrong' }, 'GSTIN looks wrong'],
    ['generic own message', { path: ['phone'], code: 'custom', message: 'Invalid input: expected string' }, 'Please check phone'],
    ['no message at all', { path: ['phone'], code: 'custom' }, 'Please check phone'],
    ['empty path', { path: [], code: 'invalid_type', received: 'undefined' }, 'Please fill in this field'],
    ['index as last element', { path: ['lines', 2], code: 'custom' }, 'Please check 2'],
  ])('%s', (_name, issue, expected) => {
    expect(validationDetailText([issue])).toBe(expected);
  });

  it('reads only the first issue', () => {
    expect(
      validationDetailText([
        { path: ['supplierName'], code: 'too_small', origin: 'string' },
        { path: ['phone'], code: 'invalid_type', received: 'undefined' },
      ]),
    ).toBe('supplier name is too short');
  });

  it.each<[string, unknown]>([
    ['nothing', undefined],
    ['an empty list', []],
    ['an entry without a path', [{ code: 'invalid_type', received: 'undefined' }]],
    ['a path that is no list', [{ path: 'name', code: 'custom' }]],
    ['an object', { retryAfterSec: 30 }],
  ])('says nothing for %s', (_name, details) => {
    expect(validationDetailText(details)).toBeNull();
  });
});
