import { describe, expect, it } from 'vitest';
import { memberSaleBody, membersListUrl, type MemberSaleDraft } from './memberSale';

const program = { enabled: true, yearlyEnabled: true, yearlyFeePaise: '49900', settingsJson: { customTiers: { CUSTOM_1: { enabled: true, feeRupees: 299 } } } };
const draft: MemberSaleDraft = { customerId: null, name: ' Farah Khan ', phone: '98111 00001', type: 'CUSTOM_1', fee: '', cardNumber: '', paymentMethod: 'UPI' };
const noCard = { enabled: false, required: false };

describe('members page', () => {
  it('lists members by last bill, newest first, in the chosen view', () => {
    expect(membersListUrl('yearly', '')).toBe('/api/v1/shop/customers?all=1&limit=25&sort=lastSale&sortDir=desc&membership=yearly');
    expect(membersListUrl('members', ' 98 ')).toContain('q=98&');
  });

  it('sells a plan to a new customer by name and mobile, the plan fee when none is typed', () => {
    expect(memberSaleBody(draft, program, noCard).body).toEqual({
      customerName: 'Farah Khan',
      customerPhone: '9811100001',
      type: 'CUSTOM_1',
      action: 'enroll',
      feeRupees: 299,
      staffId: null,
      salesBoyName: null,
      paymentMethod: 'UPI',
    });
    expect(memberSaleBody({ ...draft, customerId: 'c-9', name: '', fee: '0' }, program, noCard).body).toMatchObject({ customerId: 'c-9', customerName: null, feeRupees: 0 });
  });

  it.each([
    [{ phone: '' }, noCard, 'Mobile number is required'],
    [{ phone: '12345' }, noCard, 'Enter a 10-digit mobile number'],
    [{ name: 'F' }, noCard, 'Enter customer name (min 2 characters) or pick from suggestions'],
    [{ cardNumber: '  ' }, { enabled: true, required: true }, 'Enter the membership card number'],
  ])('refuses %j', (change, card, problem) => {
    expect(memberSaleBody({ ...draft, ...change }, program, card).problem).toBe(problem);
  });

  it('sends a card number only when cards are collected', () => {
    expect(memberSaleBody({ ...draft, cardNumber: ' ab 12 ' }, program, { enabled: true, required: false }).body?.cardNumber).toBe('AB12');
    expect(memberSaleBody({ ...draft, cardNumber: 'AB12' }, program, noCard).body).not.toHaveProperty('cardNumber');
  });
});
