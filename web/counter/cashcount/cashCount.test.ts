import { describe, expect, it } from 'vitest';
import { orgTodayKey } from '@/foundation/format';
import {
  cashCountBody,
  countedTotalPaise,
  drawerCountOf,
  expectedInDrawerPaise,
  formatVariance,
  readStoredCount,
} from './cashCount';

describe('cash count', () => {
  it.each([
    [-2, 0],
    [1.5, 1],
    ['abc', 0],
    ['4', 4],
    [null, 0],
  ])('reads a stored count of %j as %i', (stored, count) => {
    expect(readStoredCount(stored)).toBe(count);
  });

  it('counts the drawer against the float and the day', () => {
    const count = drawerCountOf({ '500': 3, '100': 2, coins: 37 });
    const counted = countedTotalPaise(count);
    const expected = expectedInDrawerPaise(1000, 70000n);
    expect(counted).toBe(173700n);
    expect(expected).toBe(170000n);
    expect(formatVariance(counted - expected)).toBe('+₹37');
    expect(formatVariance(0n)).toBe('+₹0');
    expect(formatVariance(-3700n)).toBe('-₹37');
  });

  it('opens on the shop’s day, not the UTC one', () => {
    // 15 March 2025, 00:30 in India is still 14 March in UTC.
    expect(orgTodayKey('Asia/Kolkata', Date.parse('2025-03-14T19:00:00Z'))).toBe('2025-03-15');
  });

  it('sends whole counts and leaves out empty notes', () => {
    const body = cashCountBody('2025-03-15', 'CLOSING', drawerCountOf({ '500': '2', '50': -1, coins: '12.5' }), 1000, '  ');
    expect(body).toEqual({
      date: '2025-03-15',
      countType: 'CLOSING',
      denominations: { '500': 2, '200': 0, '100': 0, '50': 0, '20': 0, '10': 0, coins: 12.5 },
      openingFloatRupees: 1000,
      notes: null,
    });
  });
});
