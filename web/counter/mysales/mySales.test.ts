import { describe, expect, it } from 'vitest';
import { staffOwnSalesLookbackDays } from '@/staff';
import { scanHandOffLine, scannedBillKind } from '../scanpage/scanLookup';
import { clampToLookback, lookbackFirstDay, lookbackNotice, staffInvoicesPath } from './mySales';

// 15 March 2025, 10:00 in India.
const NOW = Date.parse('2025-03-15T04:30:00Z');

describe('my sales look-back', () => {
  it.each([
    [undefined, 31],
    [0, 1],
    [90, 60],
    [12.9, 12],
    ['abc', 31],
  ])('reads the setting %j as %i days', (value, days) => {
    expect(staffOwnSalesLookbackDays({ staffOwnSalesLookbackDays: value })).toBe(days);
  });

  it('raises a date before the window to its first day and says so', () => {
    const first = lookbackFirstDay(30, 'Asia/Kolkata', NOW);
    expect(first).toBe('2025-02-14');
    const forty = clampToLookback({ period: 'date', date: '2025-02-03', from: '', to: '' }, first);
    expect(forty.date).toBe('2025-02-14');
    expect(lookbackNotice(30, first)).toBe('You can view the last 30 days (from 14 Feb 2025). Older sales are owner-only.');
    const range = clampToLookback({ period: 'range', date: '', from: '2025-01-01', to: '2025-01-31' }, first);
    expect(range).toMatchObject({ from: '2025-02-14', to: '2025-02-14' });
  });

  it('asks for the period with its own dates', () => {
    expect(staffInvoicesPath({ period: 'range', date: '', from: '2025-03-01', to: '2025-03-10' }, 'st-1', 'Priya Verma')).toBe(
      '/api/v1/shop/dashboard/staff-invoices?period=range&staffId=st-1&staffName=Priya+Verma&from=2025-03-01&to=2025-03-10',
    );
  });
});

describe('scan hand-off', () => {
  it.each([
    [{ id: 'i1', name: 'Loose sugar', sellPaise: null }, 0],
    [{ id: 'i2', name: 'Atta', sellPaise: '6200' }, 62],
  ])('prices the line from the stock row', (item, price) => {
    expect(scanHandOffLine(item)).toMatchObject({ name: item.name, qty: 1, priceRupees: price, inventoryItemId: item.id });
  });
});

describe('a scanned bill', () => {
  it.each([
    [{ invoiceKind: 'RETAIL' }, 'RETAIL'],
    [{ invoiceKind: 'TAX' }, 'TAX'],
    [{}, 'TAX'],
  ] as const)('%o opens in the %s view', (sale, kind) => expect(scannedBillKind(sale)).toBe(kind));
});
