import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CartLine } from '@/counter/cart';
import { MEMBERSHIP_UPSELL_LINE_ID, type MembershipProgram } from '@/customers/membership';
import { benefitChoicesForCustomer, NO_BENEFIT_CHOICES, submittedBenefits } from './benefitReset';
import { benefitButtons, pointsToRedeem, readEngagementSummary, walletToApply, walletUseMax, giftCardLookupProblem, giftCardFoundText } from './customerBenefits';
import { clampProductDiscountPercent, lineExtraDiscountRupees, reopenedExtraDiscount } from './lineAdjust';
import {
  activeMemberLine,
  canUpgradeMembership,
  membershipReadinessProblem,
  syncMembershipLine,
  upgradeSubtitle,
} from './membershipOnBill';
import {
  automaticOfferChoice,
  discountableRupees,
  offerDialogTexts,
  offerNetUnitPrice,
  offerPaneText,
  offerPreviewBody,
  offerWipesBill,
  readOfferPreview,
  UNSETTLED_OFFER_CHOICE,
} from './offerChoice';
import { ServerQuoteClient, QUOTE_CACHE_MS, QUOTE_DEBOUNCE_MS, buildQuoteBody } from './serverQuote';
import { applyCustomDiscount, billTaxRateOf, clampTaxRateText, NO_STORE_DISCOUNT, pressDiscountPreset, DISCOUNT_PRESETS, readStoredDiscountPreset, storeDiscountInput } from './storeDiscount';
import { typedStoreDiscount } from './FullViewDiscountFields';
import { storeDiscountTotalsLabel } from '@/counter/page/billSummary';

const line = (over: Partial<CartLine> = {}): CartLine => ({ id: 'l1', name: 'Tea 250 g', qty: 1, priceRupees: 100, ...over });

describe('offers at checkout', () => {
  const offers = [
    { offerId: 'o-100', name: '₹100 off', discountRupees: 100 },
    { offerId: 'o-40', name: '₹40 off', discountRupees: 40 },
  ];

  it('picks the ₹40 offer on ₹100 of goods in the counter view, since ₹100 would wipe the bill', () => {
    const cart = [line()];
    expect(discountableRupees(cart)).toBe(100);
    expect(automaticOfferChoice(offers, 100)).toEqual({ selectedOfferId: 'o-40', offerSelectionSettled: true });
    expect(automaticOfferChoice([offers[0]!], 100)).toEqual({ selectedOfferId: null, offerSelectionSettled: true });
    expect(offerWipesBill(100, 100)).toBe(true);
    expect(offerWipesBill(99.99, 100)).toBe(false);
    expect(offerWipesBill(0, 0)).toBe(false);
  });

  it('opens the full view dialog on the first offer unless it wipes the bill', () => {
    const cart = [line()];
    expect(offerDialogTexts(offers, null, cart)).toMatchObject({ title: 'Choose one offer', preselected: null });
    expect(offerDialogTexts([offers[1]!], null, cart)).toMatchObject({ title: 'Apply this offer?', preselected: 'o-40' });
    expect(offerDialogTexts(offers, 'o-100', cart).text).toBe(
      'This offer covers the full bill and would make the total ₹0. Confirm it, or continue without an offer.',
    );
  });

  it('prices the preview after the catalogue discount and sends the choice only once settled', () => {
    expect(offerNetUnitPrice(3, 10, 1)).toBe(9.67);
    expect(offerNetUnitPrice(0, 10, 1)).toBe(10);
    const cart = [line({ qty: 2, catalogDiscountKind: 'PERCENT', catalogDiscountValue: 10 }), line({ id: MEMBERSHIP_UPSELL_LINE_ID, name: 'Yearly' })];
    expect(offerPreviewBody(cart, UNSETTLED_OFFER_CHOICE)).toEqual({
      items: [{ name: 'Tea 250 g', qty: 2, priceRupees: 90, inventoryItemId: null, barcode: null }],
      selectedOfferId: null,
      skipOffer: false,
    });
    expect(offerPreviewBody(cart, { selectedOfferId: null, offerSelectionSettled: true }).skipOffer).toBe(true);
    expect(readOfferPreview({ applicableOffers: [{ offerId: 'x', name: 'X', discountRupees: '12.5' }, { name: 'no id' }] }).applicableOffers).toEqual([
      { offerId: 'x', name: 'X', discountRupees: 12.5 },
    ]);
  });

  it.each([
    [{ view: 'full', hasProductLines: false, loading: false, failed: false, preview: null }, 'Add items to see the offers that apply.'],
    [{ view: 'full', hasProductLines: true, loading: true, failed: false, preview: null }, 'Checking offers…'],
    [{ view: 'full', hasProductLines: true, loading: false, failed: true, preview: null }, 'Could not load offers — the bill will still be checked when you save.'],
    [{ view: 'counter', hasProductLines: true, loading: false, failed: true, preview: null }, 'Could not load offers — discount may still apply when you save.'],
    [{ view: 'counter', hasProductLines: true, loading: false, failed: false, preview: readOfferPreview({}) }, 'No offer applies to these items.'],
  ] as const)('pane text %#', (input, text) => {
    expect(offerPaneText(input)).toBe(text);
  });
});

describe('store discount', () => {
  const tenPercent = DISCOUNT_PRESETS[1]!;
  it('pressing "10%" twice leaves no discount; a preset clears the other field', () => {
    const once = pressDiscountPreset({ ...NO_STORE_DISCOUNT, discountRupees: '20' }, tenPercent);
    expect(once).toEqual({ discountMode: 'percent', discountPercent: '10', discountRupees: '' });
    expect(pressDiscountPreset(once, tenPercent)).toEqual(NO_STORE_DISCOUNT);
    expect(storeDiscountInput(once)).toEqual({ manualDiscountMode: 'percent', manualDiscountPercent: 10, manualDiscountRupees: 0 });
  });

  it.each([
    ['percent', '15', { discountMode: 'percent', discountPercent: '15', discountRupees: '' }],
    ['percent', '150', { discountMode: 'percent', discountPercent: '100', discountRupees: '' }],
    ['rupees', '75.5', { discountMode: 'rupees', discountRupees: '75.5', discountPercent: '' }],
    ['rupees', '0', NO_STORE_DISCOUNT],
    ['rupees', 'abc', NO_STORE_DISCOUNT],
  ] as const)('custom %s %j', (kind, amount, state) => {
    expect(applyCustomDiscount(NO_STORE_DISCOUNT, kind, amount)).toEqual(state);
  });

  it.each([
    ['percent', '150', { discountMode: 'percent', discountPercent: '100', discountRupees: '' }],
    ['percent', '12.', { discountMode: 'percent', discountPercent: '12.', discountRupees: '' }],
    ['rupees', '150', { discountMode: 'rupees', discountRupees: '150', discountPercent: '' }],
  ] as const)('the full view field in %s mode keeps %j within its limit', (mode, typed, state) => {
    expect(typedStoreDiscount({ ...NO_STORE_DISCOUNT, discountMode: mode }, typed)).toEqual(state);
  });

  it.each([
    ['', '', null],
    ['12.', '12.', 12],
    ['18', '18', 18],
    ['140', '100', 100],
    ['-3', '0', 0],
    ['abc', 'abc', null],
  ] as const)('the fallback tax rate %j shows %j and prices at %j', (typed, shown, rate) => {
    expect(clampTaxRateText(typed)).toBe(shown);
    expect(billTaxRateOf(clampTaxRateText(typed))).toBe(rate);
  });

  it('names a percentage store discount in the totals', () => {
    expect(storeDiscountTotalsLabel({ manualDiscountMode: 'percent', manualDiscountPercent: 10 })).toBe('Store discount (10%)');
    expect(storeDiscountTotalsLabel({ manualDiscountMode: 'rupees', manualDiscountPercent: 0 })).toBe('Store discount');
  });

  it('reads the remembered preset and ignores anything else', () => {
    expect(readStoredDiscountPreset('{"kind":"rupees","value":50}')).toEqual({ kind: 'rupees', value: 50 });
    expect(readStoredDiscountPreset('{"kind":"bogus","value":50}')).toBeNull();
    expect(readStoredDiscountPreset('not json')).toBeNull();
  });
});

describe('one line adjusted on this bill', () => {
  it.each([
    [150, 15, { mode: 'percent', value: 10 }],
    [150, 16, { mode: 'rupees', value: 16 }],
    [333, 33.3, { mode: 'percent', value: 10 }],
    [100, 12.5, { mode: 'rupees', value: 12.5 }],
    [0, 5, { mode: 'rupees', value: 5 }],
  ])('an extra of %d on a line of %d reopens as %j', (lineRupees, extra, reopened) => {
    expect(reopenedExtraDiscount(lineRupees, extra)).toEqual(reopened);
  });

  it('keeps the extra within the line and the product discount within the catalogue', () => {
    expect(lineExtraDiscountRupees(150, 'percent', 10)).toBe(15);
    expect(lineExtraDiscountRupees(150, 'percent', 250)).toBe(150);
    expect(lineExtraDiscountRupees(150, 'rupees', 400)).toBe(150);
    expect(lineExtraDiscountRupees(150, 'rupees', 0.004)).toBeNull();
    const percentLine = line({ catalogDiscountKind: 'PERCENT', catalogDiscountValue: 12 });
    expect(clampProductDiscountPercent(percentLine, 20)).toBe(12);
    expect(clampProductDiscountPercent(percentLine, -3)).toBe(0);
  });
});

describe("the customer's benefits", () => {
  const summary = readEngagementSummary({
    membership: { status: 'ACTIVE', type: 'YEARLY', name: 'Yearly member', membershipNumber: 'M-7', discountLabel: '5% off' },
    loyalty: { enabled: true, balancePoints: 250, redeemValueRupees: 0.5 },
    wallet: { enabled: true, balanceRupees: 500 },
    giftCards: [{ codeLast4: '4321', balanceRupees: 1000 }],
  });

  it.each([
    ['300', 250],
    ['12.7', 12],
    ['-4', 0],
    ['abc', 0],
  ])('points %j of 250 keeps %d', (entered, kept) => {
    expect(pointsToRedeem(entered, 250)).toBe(kept);
  });

  it('keeps the wallet within the balance and the bill', () => {
    expect(walletUseMax(500, 320)).toBe(320);
    expect(walletToApply('700', 500, 900)).toBe(500);
    expect(walletToApply('200.555', 500, 900)).toBe(200.56);
    expect(walletToApply('-5', 500, 900)).toBe(0);
  });

  it('shows a button per benefit with a balance', () => {
    const modules = { loyalty: true, wallet: true, giftCards: true };
    expect(benefitButtons(summary, { loyaltyRedeemPoints: 1, walletPaymentRupees: 0, giftCardCode: '' }, modules).map((b) => b.label)).toEqual([
      '250 pts (−1 used)',
      '₹500.00',
      '1 gift card',
    ]);
    expect(benefitButtons(summary, NO_BENEFIT_CHOICES.benefits, { ...modules, wallet: false }).map((b) => b.kind)).toEqual(['points', 'gift']);
    expect(giftCardLookupProblem(' ab1 ')).toBe('Enter at least 4 characters');
    expect(giftCardFoundText({ codeLast4: '4321', balanceRupees: 1000 })).toBe('Card ···4321 — ₹1,000.00 available');
  });

  it('starts again for another customer', () => {
    const chosen = { ...NO_BENEFIT_CHOICES, benefits: { loyaltyRedeemPoints: 100, walletPaymentRupees: 50, giftCardCode: 'GC4321' } };
    expect(benefitChoicesForCustomer('a', 'a', chosen)).toBe(chosen);
    expect(benefitChoicesForCustomer('a', 'b', chosen)).toEqual(NO_BENEFIT_CHOICES);
    expect(benefitChoicesForCustomer('a', null, chosen)).toEqual(NO_BENEFIT_CHOICES);
  });

  it('sends points and a gift card only when an agreeing quote took them off', () => {
    const benefits = { loyaltyRedeemPoints: 100, walletPaymentRupees: 50, giftCardCode: ' gc4321 ' };
    expect(submittedBenefits(benefits, false)).toEqual({ walletPaymentRupees: 50 });
    expect(submittedBenefits(benefits, true)).toEqual({ loyaltyRedeemPoints: 100, walletPaymentRupees: 50, giftCardCode: 'GC4321' });
  });
});

describe('membership on the bill', () => {
  const program: MembershipProgram = { enabled: true, yearlyEnabled: true, yearlyFeePaise: '49900', lifetimeEnabled: true, lifetimeFeePaise: '199900' };

  it.each([
    [{ customerPicked: false, customerPhone: '98123', customerName: 'Asha Rao' }, 'Enter mobile number first'],
    [{ customerPicked: false, customerPhone: '9812345678', customerName: ' ' }, 'Enter customer name'],
    [{ customerPicked: false, customerPhone: '9812345678', customerName: 'WALK IN customer' }, 'Enter customer name'],
    [{ customerPicked: true, customerPhone: '', customerName: 'Asha Rao' }, null],
    [{ customerPicked: false, customerPhone: '+91 98123 45678', customerName: 'Asha Rao' }, null],
  ])('readiness %j', (input, problem) => {
    expect(membershipReadinessProblem(input)).toBe(problem);
  });

  it('describes members and offers the upgrade only with the lifetime plan on', () => {
    const yearly = { status: 'ACTIVE', type: 'YEARLY', name: 'Yearly', membershipNumber: '12', cardNumber: 'C-9', isLifetime: false };
    expect(activeMemberLine(yearly, program)).toBe('Yearly #12 · card C-9 — member discount on this bill');
    expect(activeMemberLine({ ...yearly, isLifetime: true, type: 'LIFETIME' }, program)).toBe('Exclusive member #12 — discounts apply on this bill');
    expect(activeMemberLine({ ...yearly, status: 'EXPIRED' }, program)).toBeNull();
    expect(canUpgradeMembership(yearly, program)).toBe(true);
    expect(canUpgradeMembership(yearly, { ...program, lifetimeEnabled: false })).toBe(false);
    expect(upgradeSubtitle(program)).toBe('Difference ₹1,999.00 − ₹499.00');
  });

  it('holds exactly one membership line while sold to a ready customer', () => {
    const cart = [line()];
    const enrolled = syncMembershipLine(cart, { mode: 'enroll', type: 'YEARLY' }, program, true);
    expect(enrolled).toHaveLength(2);
    expect(enrolled[1]).toMatchObject({ id: MEMBERSHIP_UPSELL_LINE_ID, priceRupees: 499, skipBillDiscounts: true });
    expect(syncMembershipLine(enrolled, { mode: 'enroll', type: 'YEARLY' }, program, true)).toBe(enrolled);
    expect(syncMembershipLine(enrolled, { mode: 'upgrade', type: 'YEARLY' }, program, true)[1]).toMatchObject({ priceRupees: 1500 });
    expect(syncMembershipLine(enrolled, { mode: 'enroll', type: 'YEARLY' }, program, false)).toEqual(cart);
    expect(syncMembershipLine(enrolled, { mode: 'off', type: 'YEARLY' }, program, true)).toEqual(cart);
  });
});

describe('the server quote', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const body = (total: number) =>
    buildQuoteBody({
      cart: [line({ priceRupees: total })],
      customerId: null,
      customerName: '',
      customerPhone: '',
      customerGstin: null,
      invoiceKind: 'TAX',
      discountMode: 'rupees',
      discountRupees: 0,
      discountPercent: 0,
      taxRatePercent: null,
      taxIncluded: true,
      paymentMethod: 'CASH',
      selectedOfferId: null,
      skipOffer: true,
      loyaltyRedeemPoints: 0,
      walletPaymentRupees: 0,
      giftCardCode: '',
    });

  it('asks 300 ms after the last change, for the latest body only, and reuses an answer for 5 s', async () => {
    const fetchQuote = vi.fn(async (sent: Record<string, unknown>) => ({
      quote: { billTotalRupees: (sent.items as { priceRupees: number }[])[0]!.priceRupees, tenderDueRupees: 1, loyaltyRedeemValueRupees: 0 },
    }));
    const client = new ServerQuoteClient({ fetchQuote });
    const seen: unknown[] = [];
    const scope = { orgId: 'org-1', branchId: 'br-1' };
    client.request(scope, body(100), (quote) => seen.push(quote));
    await vi.advanceTimersByTimeAsync(QUOTE_DEBOUNCE_MS - 1);
    client.request(scope, body(200), (quote) => seen.push(quote));
    await vi.advanceTimersByTimeAsync(QUOTE_DEBOUNCE_MS - 1);
    expect(fetchQuote).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(fetchQuote).toHaveBeenCalledTimes(1);
    expect(seen).toEqual([{ billTotalRupees: 200, tenderDueRupees: 1, loyaltyRedeemValueRupees: 0 }]);
    client.request(scope, body(200), (quote) => seen.push(quote));
    await vi.advanceTimersByTimeAsync(QUOTE_DEBOUNCE_MS);
    expect(fetchQuote).toHaveBeenCalledTimes(1);
    client.request({ ...scope, branchId: 'br-2' }, body(200), (quote) => seen.push(quote));
    await vi.advanceTimersByTimeAsync(QUOTE_DEBOUNCE_MS);
    expect(fetchQuote).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(QUOTE_CACHE_MS);
    client.request(scope, body(200), (quote) => seen.push(quote));
    await vi.advanceTimersByTimeAsync(QUOTE_DEBOUNCE_MS);
    expect(fetchQuote).toHaveBeenCalledTimes(3);
  });

  it('hands over nothing when the quote fails', async () => {
    const client = new ServerQuoteClient({ fetchQuote: async () => Promise.reject(new Error('This action needs internet. Reconnect to continue.')) });
    const seen: unknown[] = [];
    client.request({ orgId: 'o', branchId: null }, body(100), (quote) => seen.push(quote));
    await vi.advanceTimersByTimeAsync(QUOTE_DEBOUNCE_MS);
    expect(seen).toEqual([null]);
    expect(body(100)).not.toHaveProperty('taxRatePercent');
    expect(body(100)).toMatchObject({ discountRupees: 0, giftCardCode: null, items: [{ name: 'Tea 250 g', qty: 1, priceRupees: 100 }] });
  });
});
