import { describe, expect, it } from 'vitest';
import { computeCounterAmountDue } from './counterAmountDue';
import { computeInvoicePricing, type InvoicePricingInput } from './computeInvoicePricing';
import { normalizeHsnSac } from './normalizeHsnSac';
import { resolvePlaceOfSupply } from './placeOfSupply';
import { roundDownToRupee } from './rounding';
import { storedInvoiceTotalRupees } from './storedInvoiceTotal';
import { parsePricingJson } from './parsePricingJson';

describe('computeInvoicePricing', () => {
  const items = [{ qty: 2, priceRupees: 50 }];

  it.each([
    {
      name: '10 % on the subtotal, tax on top',
      input: { discountPercent: 10, taxRatePercent: 18 },
      expected: { discountRupees: 10, taxableRupees: 90, gstRupees: 16.2, cgstRupees: 8.1, totalRupees: 106, roundOffRupees: -0.2 },
    },
    {
      name: '10 % on the subtotal, tax included',
      input: { discountPercent: 10, taxRatePercent: 18, taxIncluded: true },
      expected: { taxableRupees: 76.27, gstRupees: 13.73, totalRupees: 90 },
    },
    {
      name: 'rupees off the total after tax',
      input: { discountRupees: 18, discountBasis: 'total' as const, taxRatePercent: 18 },
      expected: { discountRupees: 18, taxableRupees: 100, gstRupees: 18, totalRupees: 100 },
    },
    {
      name: 'a discount larger than the bill leaves nothing',
      input: { discountRupees: 500, discountBasis: 'total' as const, taxRatePercent: 18, taxIncluded: true },
      expected: { discountRupees: 100, totalRupees: 0 },
    },
    {
      name: 'hand-typed tax inside the price',
      input: { manualGstRupees: 12.5, taxIncluded: true, taxRatePercent: 18 },
      expected: { gstRupees: 12.5, taxableRupees: 87.5, totalRupees: 100 },
    },
    {
      name: 'whole rupees round half up',
      input: { taxRatePercent: 17.5, useDecimalPlaces: false },
      expected: { gstRupees: 17.5, totalRupees: 118, roundOffRupees: 0.5, totalPaise: '11800', gstPaise: '1750' },
    },
  ])('$name', ({ input, expected }) => {
    const p = computeInvoicePricing({ items, ...(input as Partial<InvoicePricingInput>) });
    expect(p).toMatchObject(expected);
    // The stored single-rate record adds up to the amount charged.
    expect(storedInvoiceTotalRupees(parsePricingJson(p)!)).toBe(p.totalRupees);
  });
});

describe('roundDownToRupee', () => {
  it.each([
    [117.99, -0.99],
    [118, 0],
    [0.5, -0.5],
    [117.9999999999, 0],
    [-0.3, -0.7],
  ])('of %s is %s', (amount, roundOff) => {
    expect(roundDownToRupee(amount)).toBe(roundOff);
  });
});

describe('resolvePlaceOfSupply', () => {
  it.each([
    { name: 'same state from the GSTINs', input: { sellerGstin: '27AAPFU0939F1ZV', buyerGstin: '27AAACR5055K1Z5' }, expected: { placeOfSupply: '27', supplyType: 'INTRA' } },
    { name: 'another state', input: { sellerGstin: '27AAPFU0939F1ZV', buyerStateCode: 'karnataka' }, expected: { buyerStateCode: '29', placeOfSupply: '29', supplyType: 'INTER' } },
    { name: 'a given place of supply wins', input: { sellerStateCode: 7, buyerStateCode: '29', placeOfSupplyStateCode: '7' }, expected: { sellerStateCode: '07', placeOfSupply: '07', supplyType: 'INTRA' } },
    { name: 'nothing known stays within the state', input: { sellerStateCode: 'Atlantis' }, expected: { sellerStateCode: null, placeOfSupply: null, supplyType: 'INTRA' } },
  ])('$name', ({ input, expected }) => {
    expect(resolvePlaceOfSupply(input)).toMatchObject(expected);
  });

  it('normalises HSN/SAC codes', () => {
    expect(normalizeHsnSac(' 6109 10 00 99 ')).toBe('61091000');
    expect(normalizeHsnSac(null)).toBe('');
  });
});

describe('computeCounterAmountDue', () => {
  const sale = { qty: 1, priceRupees: 500 };
  const back = { qty: 2, priceRupees: 400, lineRole: 'EXCHANGE_IN' };

  it.each([
    {
      name: 'points off the total, wallet off the tender',
      input: { totalRupees: 500, cart: [sale], quote: { loyaltyRedeemValueRupees: 50 }, walletPaymentRupees: 100 },
      expected: { billTotalRupees: 450, tenderDueRupees: 350, fromQuote: false },
    },
    {
      name: 'an exchange worth more than the new items is money back',
      input: { totalRupees: 500, cart: [sale, back] },
      expected: { exchangeCreditRupees: 800, billTotalRupees: -300, tenderDueRupees: -300 },
    },
    {
      name: 'a wallet larger than the bill leaves nothing due',
      input: { totalRupees: 500, cart: [sale], walletPaymentRupees: 900 },
      expected: { billTotalRupees: 500, tenderDueRupees: 0 },
    },
    {
      name: 'a quote within 0.02 is what is collected',
      input: { totalRupees: 500, cart: [sale], quote: { billTotalRupees: 499.99, tenderDueRupees: 449.99 } },
      expected: { billTotalRupees: 499.99, tenderDueRupees: 449.99, fromQuote: true },
    },
    {
      name: 'a quote that disagrees is ignored',
      input: { totalRupees: 500, cart: [sale], quote: { billTotalRupees: 480, tenderDueRupees: 480 } },
      expected: { billTotalRupees: 500, fromQuote: false },
    },
    {
      name: 'an exchange bill never takes the quote',
      input: { totalRupees: 1000, cart: [sale, back], quote: { billTotalRupees: 200, tenderDueRupees: 200 } },
      expected: { billTotalRupees: 200, fromQuote: false },
    },
  ])('$name', ({ input, expected }) => {
    expect(computeCounterAmountDue(input)).toMatchObject(expected);
  });
});
