import { describe, expect, it } from 'vitest';
import { formatInvoiceMoney, formatLineDiscountHint } from './invoiceMoney';
import { resolveInvoiceLineAllocations, shouldShowLineDiscountHints } from './lineAllocations';
import { parsePricingJson } from './parsePricingJson';

describe('formatInvoiceMoney', () => {
  it.each([
    [123456.5, true, '₹1,23,456.50'],
    [1.005, true, '₹1.01'],
    [117.5, false, '₹118'],
    [-0.5, false, '₹0'],
    [12, undefined, '₹12.00'],
  ])('%s with paise %s reads %s', (amount, useDecimalPlaces, expected) => {
    expect(formatInvoiceMoney(amount, { useDecimalPlaces })).toBe(expected);
  });
});

describe('formatLineDiscountHint', () => {
  it.each([
    { line: { qty: 1, discountRupees: 0.004 }, expected: null },
    { line: { qty: 1, discountRupees: 25 }, expected: 'Off ₹25.00' },
    { line: { qty: 3, discountRupees: 30 }, expected: 'Off ₹10.00/pc' },
    { line: { qty: 3, discountRupees: 30, priceRupees: 100, discountedUnitRupees: 90.01 }, expected: 'Off ₹9.99/pc' },
  ])('$expected', ({ line, expected }) => {
    expect(formatLineDiscountHint(line)).toBe(expected);
  });
});

describe('resolveInvoiceLineAllocations', () => {
  const cart = [
    { qty: 2, priceRupees: 50 },
    { id: '__membership_upsell__', qty: 1, priceRupees: 499, skipBillDiscounts: true },
    { qty: 3, priceRupees: 100 },
  ];

  it('spreads a percent store discount over the discountable lines and adds the offer amounts', () => {
    const allocations = resolveInvoiceLineAllocations(cart, {
      enabled: true,
      discountRupees: 50,
      mode: 'percent',
      storeDiscountRupees: 40,
      offerLineDiscountRupees: [5, 5],
    });
    expect(allocations).toEqual([
      { discountRupees: 15, discountedLineRupees: 85, discountedUnitRupees: 42.5 },
      { discountRupees: 0, discountedLineRupees: 499, discountedUnitRupees: 499 },
      { discountRupees: 35, discountedLineRupees: 265, discountedUnitRupees: 88.33 },
    ]);
  });

  it.each([
    { name: 'hints are off', options: { enabled: false, discountRupees: 10, mode: 'percent' as const } },
    { name: 'there is no discount', options: { enabled: true, discountRupees: 0, mode: 'percent' as const } },
    { name: 'a rupee discount without offer amounts', options: { enabled: true, discountRupees: 10, mode: 'rupees' as const } },
  ])('gives nothing when $name', ({ options }) => {
    expect(resolveInvoiceLineAllocations(cart, options)).toBeNull();
  });

  it('uses a stored list of the cart length as it is', () => {
    const allocations = resolveInvoiceLineAllocations(cart, {
      enabled: true,
      discountRupees: 10,
      mode: 'rupees',
      offerLineDiscountRupees: [1, 1],
      storedLineDiscountRupees: [10, 0, 0],
    });
    expect(allocations?.map((a) => a.discountRupees)).toEqual([10, 0, 0]);
  });

  it.each([
    { name: 'a catalogue discount', args: [null, 'rupees', 0, 5] as const, expected: true },
    { name: 'a percent store discount', args: [null, 'percent', 0, 0] as const, expected: true },
    { name: 'a record in percent mode when no mode is chosen', args: [{ discountPercent: 5 }, null, 0, 0] as const, expected: true },
    { name: 'a rupee discount alone', args: [{ discountPercent: 5 }, 'rupees', 0, 0] as const, expected: false },
  ])('shows hints for $name: $expected', ({ args, expected }) => {
    const [pricing, mode, offer, catalogue] = args;
    const record = pricing ? parsePricingJson({ subtotalRupees: 100, ...pricing }) : null;
    expect(shouldShowLineDiscountHints(record, mode, offer, catalogue)).toBe(expected);
  });
});
