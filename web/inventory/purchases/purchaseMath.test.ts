import { describe, expect, it } from 'vitest';
import { computeLinesGstRupees, computePurchaseLineAmounts, validatePurchaseGstTotals } from './purchaseMath';
import { dueDateForTerms } from './purchaseTerms';
import { expectedDdMmConfirm, findNewProductLines, requiresLargePurchaseConfirm, validateDdMmConfirm } from './purchaseConfirm';
import { clearPurchaseKey, purchaseKeyFor } from './purchaseKey';

describe('purchase line arithmetic', () => {
  it.each([
    { name: 'inclusive at 18 %', line: { quantity: 10, rateRupees: 118, gstRatePercent: 18, taxInclusive: true }, taxable: 100000n, tax: 18000n },
    { name: 'exclusive at 18 %', line: { quantity: 10, rateRupees: 118, gstRatePercent: 18, taxInclusive: false }, taxable: 118000n, tax: 21240n },
    { name: 'no rate', line: { quantity: 10, rateRupees: 118, gstRatePercent: null, taxInclusive: true }, taxable: 118000n, tax: 0n },
    { name: 'half a paisa rounds up', line: { quantity: 1, rateRupees: 1.005 }, taxable: 101n, tax: 0n },
    { name: 'decimal quantity is exact', line: { quantity: '0.3', rateRupees: '33.33' }, taxable: 1000n, tax: 0n },
    { name: 'unreadable quantity', line: { quantity: 'abc', rateRupees: 5 }, taxable: 0n, tax: 0n },
  ])('$name', ({ line, taxable, tax }) => {
    const amounts = computePurchaseLineAmounts(line);
    expect(amounts.taxablePaise).toBe(taxable);
    expect(amounts.taxPaise).toBe(tax);
    expect(amounts.lineTotalPaise).toBe(taxable);
  });

  it('sums line tax in whole paise', () => {
    const lines = [
      { quantity: 1, rateRupees: 0.1, gstRatePercent: 5 },
      { quantity: 10, rateRupees: 118, gstRatePercent: 18, taxInclusive: true },
    ];
    expect(computeLinesGstRupees(lines)).toBe(180.01);
  });
});

describe('GST totals check', () => {
  const lines = [{ quantity: 10, rateRupees: 118, gstRatePercent: 18, taxInclusive: true }];
  it.each([
    { entered: 180.02, expected: null },
    { entered: '180', expected: null },
    { entered: 180.03, expected: 'Line GST totals ₹180.00 but you entered ₹180.03 in Total GST. Fix before posting.' },
    { entered: 0, expected: 'Line GST totals ₹180.00 but you entered ₹0.00 in Total GST. Fix before posting.' },
  ])('entered $entered', ({ entered, expected }) => {
    expect(validatePurchaseGstTotals(lines, entered)).toBe(expected);
  });
  it('does not check a bill without tax on either side', () => {
    expect(validatePurchaseGstTotals([{ quantity: 1, rateRupees: 10 }], null)).toBeNull();
  });
  it('catches tax entered on lines that carry none', () => {
    expect(validatePurchaseGstTotals([{ quantity: 1, rateRupees: 10 }], 5)).toContain('Line GST totals ₹0.00');
  });
});

describe('posting confirmations', () => {
  it.each([
    { total: 100000, asked: true },
    { total: '99999.99', asked: false },
  ])('date asked at ₹$total: $asked', ({ total, asked }) => {
    expect(requiresLargePurchaseConfirm(total)).toBe(asked);
  });

  it('expects the day and month of the purchase date', () => {
    expect(expectedDdMmConfirm('2026-09-05')).toBe('0509');
    expect(validateDdMmConfirm('05-09', '2026-09-05')).toBeNull();
    expect(validateDdMmConfirm('0905', '2026-09-05')).toMatch(/^Must match purchase date \(.+\)$/);
    expect(validateDdMmConfirm('05', '2026-09-05')).toBe('');
  });

  it('lists the lines not linked to stock', () => {
    expect(findNewProductLines([{ inventoryItemId: 'v1' }, { inventoryItemId: null }, {}])).toHaveLength(2);
  });

  it.each([
    { terms: 'NET30', due: '2026-05-01' },
    { terms: 'COD', due: '2026-04-01' },
    { terms: 'NET7', due: '2026-04-08' },
  ])('$terms from 2026-04-01 is due $due', ({ terms, due }) => {
    expect(dueDateForTerms('2026-04-01', terms)).toBe(due);
  });
});

describe('purchase idempotency key', () => {
  it('is kept for a resend of the same content and new for other content or after success', () => {
    const store = new Map<string, string>();
    const storage = {
      getItem: (k: string) => store.get(k) ?? null,
      setItem: (k: string, v: string) => void store.set(k, v),
      removeItem: (k: string) => void store.delete(k),
    };
    const first = purchaseKeyFor(storage, 'bill A');
    expect(first).toMatch(/^purchase-\d+-[0-9a-z]{8}$/);
    expect(purchaseKeyFor(storage, 'bill A')).toBe(first);
    const other = purchaseKeyFor(storage, 'bill B');
    expect(other).not.toBe(first);
    clearPurchaseKey(storage);
    expect(purchaseKeyFor(storage, 'bill B')).not.toBe(other);
  });
});
