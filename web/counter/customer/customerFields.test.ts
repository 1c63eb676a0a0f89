import { describe, expect, it } from 'vitest';
import {
  customerPhoneChange,
  isWalkInPlaceholderCustomerName,
  resolveSaleCustomerFieldsForSubmit,
  validateInvoiceCustomerFields,
} from '.';

const WALK_IN_TEXT =
  '“Walk-in” is not allowed as a saved name. Leave the name blank for counter walk-in, or enter the customer’s real name.';

describe('walk-in placeholder names', () => {
  it.each([
    ['', true],
    ['  ', true],
    ['Walk-in', true],
    ['walkin', true],
    ['WALK IN customer', true],
    ['walk in  customer', true],
    ['walk  in', false],
    ['Walking Inn', false],
    ['Ravi Kumar', false],
  ])('%j → %s', (name, expected) => expect(isWalkInPlaceholderCustomerName(name)).toBe(expected));
});

describe('what the bill sends', () => {
  const blank = { customerName: '', customerPhone: '', selectedCustomerId: null };
  it.each([
    ['a typed name, capitalised', { customerName: 'rAVI kumar' }, { customerName: 'Ravi Kumar', customerPhone: null }],
    ['blank fields', {}, { customerName: null, customerPhone: null }],
    ['a mobile with the country code', { customerPhone: '+91 98765 43210' }, { customerName: null, customerPhone: '9876543210' }],
    ['a phone that is no mobile', { customerPhone: ' 12345 ' }, { customerName: null, customerPhone: '12345' }],
    [
      'a linked customer’s own name',
      { customerName: 'ravi', selectedCustomerId: 'c1', linkedCustomerName: 'Ravi Kumar' },
      { customerName: 'Ravi Kumar', customerPhone: null },
    ],
    [
      'the typed name for a profile stored as “Walk-in”',
      { customerName: 'meera joshi', selectedCustomerId: 'c2', linkedCustomerName: 'Walk-in', customerPhone: '9900011122' },
      { customerName: 'Meera Joshi', customerPhone: '9900011122' },
    ],
    [
      'nothing for a “Walk-in” profile with no name typed',
      { selectedCustomerId: 'c2', linkedCustomerName: 'Walk-in', customerPhone: '9900011122' },
      { customerName: null, customerPhone: '9900011122' },
    ],
  ])('%s', (_, over, expected) => {
    expect(resolveSaleCustomerFieldsForSubmit({ ...blank, ...over })).toEqual(expected);
  });
});

describe('the customer checks, first failure wins', () => {
  const base = { customerName: '', customerPhone: '', customerGstin: '', billingView: 'full' as const };
  it.each([
    ['an empty walk-in bill', {}, null],
    ['the name walk in customer', { customerName: 'walk in customer' }, WALK_IN_TEXT],
    ['a resolved walk-in name', { resolvedCustomerName: 'Walk-in' }, WALK_IN_TEXT],
    [
      'a mobile without a name at the counter',
      { customerPhone: '9876543210', requireCustomerNameWhenPhone: true, billingView: 'counter' as const },
      'Enter customer name when mobile is on the bill, or clear the phone for walk-in.',
    ],
    [
      'a mobile without a name in the full view',
      { customerPhone: '9876543210', requireCustomerNameWhenPhone: true },
      'Add customer name when mobile is on the bill, or clear the phone for walk-in.',
    ],
    ['membership without a name', { membershipOnBill: true }, 'Enter customer name to add membership on this bill.'],
    ['a name too long', { customerName: 'A'.repeat(101) }, 'Customer name must be at most 100 characters'],
    ['nine digits', { customerPhone: '987654321' }, 'Enter a 10-digit mobile number'],
    ['a leading 0 kept as typed elsewhere', { customerPhone: '0987654321' }, 'Indian mobile numbers start with 6, 7, 8, or 9'],
    ['a short GSTIN', { customerGstin: '08AABCR1234' }, 'GSTIN must be exactly 15 characters'],
    ['a name and a mobile', { customerName: 'Ravi Kumar', customerPhone: '9876543210', requireCustomerNameWhenPhone: true }, null],
  ])('%s', (_, over, expected) => {
    expect(validateInvoiceCustomerFields({ ...base, ...over })).toBe(expected);
  });
});

describe('changing the mobile', () => {
  it.each([
    ['+91 98765 43210', '9876543210'],
    ['09876543210', '9876543210'],
    ['98765 43210 99', '9876543210'],
    ['98a76', '9876'],
  ])('keeps %j as %j', (typed, phone) => expect(customerPhoneChange(typed, null, '').phone).toBe(phone));

  it('unlinks (and so clears the details) only when a customer was picked', () => {
    expect(customerPhoneChange('9', null, '')).toEqual({ phone: '9', unlink: false });
    expect(customerPhoneChange('987654321', 'c1', '9876543210')).toEqual({ phone: '987654321', unlink: true });
  });
});
