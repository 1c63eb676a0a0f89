import { describe, expect, it } from 'vitest';
import { createMemoryLocalDb } from '../db/memoryLocalDb';
import { allocateLocalBillNumber } from './allocateLocalBillNumber';
import { peekLocalBillNumber } from './nextLocalBillNumber';

describe('peekLocalBillNumber', () => {
  it('names the number the next bill takes without taking it', async () => {
    const db = createMemoryLocalDb();
    const date = new Date('2026-12-16T10:00:00+05:30');
    await allocateLocalBillNumber('org-a', 'TAX', { db, date });
    expect(await peekLocalBillNumber('org-a', 'TAX', { db, date })).toBe('Z/26-27/0002');
    expect(await peekLocalBillNumber('org-a', 'TAX', { db, date })).toBe('Z/26-27/0002');
    expect(await peekLocalBillNumber('org-a', 'RETAIL', { db, date })).toBe('RTL/26-27/0001');
    expect(await allocateLocalBillNumber('org-a', 'TAX', { db, date })).toBe('Z/26-27/0002');
    // A new fiscal year starts over.
    expect(await peekLocalBillNumber('org-a', 'TAX', { db, date: new Date('2027-04-01T10:00:00+05:30') })).toBe('Z/27-28/0001');
  });
});
