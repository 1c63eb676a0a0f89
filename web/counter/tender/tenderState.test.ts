import { describe, expect, it } from 'vitest';
import { checkBillDue, minusBillText, walletWithinBill } from './billDueRules';
import { paymentQrBillFields, paymentQrChoices, readPaymentQrAccount, resolvePaymentQrAccount, staffUpiPath } from './paymentQrAccount';
import {
  chooseTenderMethod,
  initialTenderState,
  recordedPaidRupees,
  recordedPaymentMethod,
  recordedSplitPayments,
  refillSplitForDue,
  setSplitPayment,
  typeSplitCash,
  type TenderState,
} from './tenderState';

const state = (over: Partial<TenderState> = {}): TenderState => ({ ...initialTenderState(), ...over });

describe('choosing how the customer pays', () => {
  it('clears cash for other methods, ends a split on udhaar and takes UPI or card as the split half', () => {
    const withCash = state({ cashReceivedRupees: '500', splitPayment: true });
    expect(chooseTenderMethod(withCash, 'CASH').cashReceivedRupees).toBe('500');
    const card = chooseTenderMethod(withCash, 'CARD');
    expect(card).toMatchObject({ cashReceivedRupees: '', splitOtherMethod: 'CARD', splitPayment: true });
    expect(chooseTenderMethod(card, 'CREDIT')).toMatchObject({ splitPayment: false, splitOtherMethod: 'CARD' });
    expect(setSplitPayment(state({ paymentMethod: 'CREDIT' }), true, 100).splitPayment).toBe(false);
  });

  it('fills the split halves as the cash or the due changes', () => {
    let split = setSplitPayment(state(), true, 1000);
    expect(split.splitUpiRupees).toBe('1000.00');
    split = typeSplitCash(split, '400', 1000);
    expect(split.splitUpiRupees).toBe('600.00');
    expect(refillSplitForDue(split, 900).splitUpiRupees).toBe('500.00');
  });

  it('records a cash + card split as a card sale, with both halves', () => {
    const split = { ...typeSplitCash(setSplitPayment(chooseTenderMethod(state(), 'CARD'), true, 1000), '400', 1000), paymentMethod: 'CASH' as const };
    expect(recordedPaymentMethod(split)).toBe('CARD');
    expect(recordedSplitPayments(split, 1000)).toEqual([
      { method: 'CASH', amountRupees: 400 },
      { method: 'CARD', amountRupees: 600 },
    ]);
    expect(recordedSplitPayments(split, 0)).toBeUndefined();
    expect(recordedPaymentMethod(state({ splitPayment: true }))).toBe('UPI');
    expect(recordedPaymentMethod(state({ paymentMethod: 'CARD' }))).toBe('CARD');
  });

  it.each([
    ['quick cash', state(), 499.5, 499.5],
    ['cash typed above the due', state({ quickCash: false, cashReceivedRupees: '500' }), 499.5, 500],
    ['no cash typed', state({ quickCash: false }), 499.5, undefined],
    ['nothing due', state(), 0, undefined],
    ['UPI paid in full', state({ paymentMethod: 'UPI' }), 800, undefined],
    ['UPI paid in part', state({ paymentMethod: 'UPI', paidRupees: '300' }), 800, 300],
    ['card paid nothing now', state({ paymentMethod: 'CARD', paidRupees: '0' }), 800, 0],
    ['udhaar', state({ paymentMethod: 'CREDIT', paidRupees: '300' }), 800, undefined],
    ['split', state({ splitPayment: true, cashReceivedRupees: '300' }), 800, undefined],
  ])('paid amount: %s', (_name, tender, due, paid) => {
    expect(recordedPaidRupees(tender, due)).toBe(paid);
  });
});

describe('what the bill comes to', () => {
  const bill = { billTotalRupees: 320, tenderDueRupees: 0, pricedTotalRupees: 320, hasExchangeLines: false };
  it.each([
    ['paid in full from the wallet', bill, { kind: 'ok' }],
    ['nothing on the bill', { ...bill, billTotalRupees: 0, pricedTotalRupees: 0 }, { kind: 'refuse', text: 'Invoice total must be greater than zero' }],
    ['an even exchange', { ...bill, billTotalRupees: 0, hasExchangeLines: true }, { kind: 'ok' }],
    ['an exchange of nothing', { ...bill, billTotalRupees: 0, pricedTotalRupees: 0, hasExchangeLines: true }, { kind: 'refuse', text: 'Invoice total must be greater than zero' }],
    ['money back on an exchange', { ...bill, billTotalRupees: -300, tenderDueRupees: -300, hasExchangeLines: true }, { kind: 'confirm-minus', amountBackRupees: 300 }],
  ])('%s', (_name, input, verdict) => {
    expect(checkBillDue(input)).toEqual(verdict);
  });

  it('asks before money goes back', () => {
    expect(minusBillText(300, true)).toBe('This bill total is ₹300.00 back to the customer. Do you still want to save and print this bill?');
    expect(minusBillText(300, false)).toBe('This bill total is ₹300.00 back to the customer. Do you still want to save this bill?');
  });

  it('cuts the wallet back when the bill drops below it', () => {
    expect(walletWithinBill(320, 320)).toBe(320);
    expect(walletWithinBill(320, 200)).toBe(200);
    expect(walletWithinBill(320, -5)).toBe(0);
  });
});

describe('the payment QR account', () => {
  const branch = { id: 'br-main', name: 'Main Bazaar', defaultUpiVpa: 'sharmastores@okbank' };
  const staff = readPaymentQrAccount({
    id: 'upi-1',
    vpa: 'priya@okaxis',
    source: 'staff',
    defaultShowUpiQrOnInvoice: true,
    options: [
      { id: 'upi-1', label: 'Priya savings', vpa: 'priya@okaxis' },
      { id: 'upi-2', label: 'Priya current', vpa: 'priyav@okicici' },
    ],
  });

  it('takes the staff account, else the branch address', () => {
    expect(resolvePaymentQrAccount(staff, branch)?.vpa).toBe('priya@okaxis');
    const fromBranch = resolvePaymentQrAccount(readPaymentQrAccount({ upiQrLabel: 'Scan to pay' }), branch);
    expect(fromBranch).toMatchObject({ id: 'branch:br-main', vpa: 'sharmastores@okbank', payeeName: 'Main Bazaar', source: 'branch', upiQrLabel: 'Scan to pay' });
    expect(resolvePaymentQrAccount(null, { ...branch, defaultUpiVpa: 'not a vpa' })).toBeNull();
    expect(paymentQrBillFields(fromBranch, null)).toEqual({ showUpiQrOnInvoice: true });
    expect(paymentQrBillFields(resolvePaymentQrAccount(null, { ...branch, defaultShowUpiQrOnInvoice: false }), null)).toEqual({ showUpiQrOnInvoice: false });
    expect(paymentQrBillFields(null, null)).toEqual({});
  });

  it('offers a chooser for a staff member with two accounts', () => {
    expect(paymentQrChoices(staff).map((option) => option.id)).toEqual(['upi-1', 'upi-2']);
    expect(paymentQrBillFields(staff, 'upi-2')).toEqual({ showUpiQrOnInvoice: true, checkoutStaffUpiId: 'upi-2' });
    expect(paymentQrBillFields(staff, 'elsewhere')).toEqual({ showUpiQrOnInvoice: true });
    expect(paymentQrChoices({ ...staff, defaultShowUpiQrOnInvoice: false })).toEqual([]);
    expect(staffUpiPath({ staffId: 'st-1', branchId: 'br-main', staffUpiId: 'upi-2' })).toBe(
      '/api/v1/shop/staff-upi?resolve=1&staffId=st-1&branchId=br-main&staffUpiId=upi-2',
    );
  });
});
