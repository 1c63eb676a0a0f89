import { IDBFactory } from 'fake-indexeddb';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createIndexedDbAdapter } from '../db/indexedDbAdapter';
import { createMemoryLocalDb } from '../db/memoryLocalDb';
import { newSyncMeta } from '../db/syncMeta';
import { allocateLocalBillNumber } from './allocateLocalBillNumber';
import { mergePulledBillCounter } from './billCounters';

const previousZone = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'Asia/Kolkata';
});
afterAll(() => {
  process.env.TZ = previousZone;
});

const ORG = 'org-a';
const ist = (text: string) => new Date(`${text}+05:30`);

describe('allocateLocalBillNumber', () => {
  it('starts an organisation without a record at 0001 of each kind, tax bills without a store code under Z', async () => {
    const db = createMemoryLocalDb();
    const date = ist('2024-06-01T10:00:00');
    expect(await allocateLocalBillNumber(ORG, 'TAX', { db, date })).toBe('Z/24-25/0001');
    expect(await allocateLocalBillNumber(ORG, 'RETAIL', { db, date })).toBe('RTL/24-25/0001');
    expect(await allocateLocalBillNumber(ORG, undefined, { db, date })).toBe('Z/24-25/0002');
    expect(await db.getMeta(ORG)).toMatchObject({
      orgId: ORG,
      billSeq: 2,
      billSeqRetail: 1,
      fiscalYear: '24-25',
      windowDays: 3650,
      cursor: null,
    });
  });

  it.each([
    ['retail first', ['RETAIL', 'TAX'] as const],
    ['tax first', ['TAX', 'RETAIL'] as const],
  ])('starts both series over on 1 April (%s)', async (_order, kinds) => {
    const db = createMemoryLocalDb();
    await db.setMeta({ ...newSyncMeta(ORG, '24-25'), billSeq: 100, billSeqRetail: 40, storeCode: 'MAIN' });
    const date = ist('2025-04-01T09:00:00');
    const numbers: Record<string, string> = {};
    for (const kind of kinds) numbers[kind] = await allocateLocalBillNumber(ORG, kind, { db, date });
    expect(numbers).toEqual({ RETAIL: 'RTL/25-26/0001', TAX: 'MAIN/25-26/0001' });
  });

  it('continues from the counters within the year, an absent retail counter counting as 0', async () => {
    const db = createMemoryLocalDb();
    const meta = { ...newSyncMeta(ORG, '24-25'), billSeq: 99, storeCode: 'MAIN' };
    delete meta.billSeqRetail;
    await db.setMeta(meta);
    const date = ist('2025-03-31T23:00:00');
    expect(await allocateLocalBillNumber(ORG, 'TAX', { db, date })).toBe('MAIN/24-25/0100');
    expect(await allocateLocalBillNumber(ORG, 'RETAIL', { db, date })).toBe('RTL/24-25/0001');
  });

  it('never gives two quick bills the same number, also from two pages on one database', async () => {
    const factory = new IDBFactory();
    const counter = createIndexedDbAdapter({ indexedDB: factory });
    const secondWindow = createIndexedDbAdapter({ indexedDB: factory });
    const date = ist('2024-09-01T12:00:00');
    const numbers = await Promise.all(
      Array.from({ length: 200 }, (_, i) =>
        allocateLocalBillNumber(ORG, i % 3 === 0 ? 'RETAIL' : 'TAX', { db: i % 2 === 0 ? counter : secondWindow, date }),
      ),
    );
    expect(new Set(numbers).size).toBe(200);
    const meta = await counter.getMeta(ORG);
    expect((meta?.billSeq ?? 0) + (meta?.billSeqRetail ?? 0)).toBe(200);
  });
});

describe('a clock that moves between fiscal years', () => {
  const june = ist('2025-06-10T10:00:00');
  const march = ist('2025-03-28T10:00:00');
  const lastOfMarch = ist('2025-03-31T23:59:00');
  const firstOfApril = ist('2025-04-01T00:01:00');

  it.each([
    ['set back and forward again', [june, june, march, june, june], ['Z/25-26/0001', 'Z/25-26/0002', 'Z/24-25/0001', 'Z/25-26/0003', 'Z/25-26/0004']],
    [
      'across 1 April forward, back and forward',
      [lastOfMarch, lastOfMarch, firstOfApril, lastOfMarch, firstOfApril],
      ['Z/24-25/0001', 'Z/24-25/0002', 'Z/25-26/0001', 'Z/24-25/0003', 'Z/25-26/0002'],
    ],
    [
      'across 1 April back, forward and back',
      [firstOfApril, lastOfMarch, firstOfApril, lastOfMarch],
      ['Z/25-26/0001', 'Z/24-25/0001', 'Z/25-26/0002', 'Z/24-25/0002'],
    ],
  ])('never issues a number twice: %s', async (_what, dates, expected) => {
    const db = createMemoryLocalDb();
    const numbers: string[] = [];
    for (const date of dates) numbers.push(await allocateLocalBillNumber(ORG, 'TAX', { db, date }));
    expect(numbers).toEqual(expected);
  });

  it('keeps the retail series of each year apart from the tax series', async () => {
    const db = createMemoryLocalDb();
    const kinds = ['RETAIL', 'TAX', 'RETAIL', 'RETAIL'] as const;
    const dates = [june, march, march, june];
    const numbers: string[] = [];
    for (const [i, kind] of kinds.entries()) numbers.push(await allocateLocalBillNumber(ORG, kind, { db, date: dates[i] }));
    expect(numbers).toEqual(['RTL/25-26/0001', 'Z/24-25/0001', 'RTL/24-25/0001', 'RTL/25-26/0002']);
  });

  it('a pull made while the clock is wrong neither lowers the year it reads nor forgets the other', async () => {
    const db = createMemoryLocalDb();
    await allocateLocalBillNumber(ORG, 'TAX', { db, date: june });
    await allocateLocalBillNumber(ORG, 'TAX', { db, date: june });
    // The clock reads March: the server's counter of that year is 1.
    await db.updateMeta(ORG, (meta) => (meta ? { ...meta, ...mergePulledBillCounter(meta, 1, '24-25') } : null));
    expect(await allocateLocalBillNumber(ORG, 'TAX', { db, date: march })).toBe('Z/24-25/0002');
    await db.updateMeta(ORG, (meta) => (meta ? { ...meta, ...mergePulledBillCounter(meta, 0, '25-26') } : null));
    expect(await allocateLocalBillNumber(ORG, 'TAX', { db, date: june })).toBe('Z/25-26/0003');
  });

  it('continues after the bills stored on the device when the record kept no history of that year', async () => {
    const db = createMemoryLocalDb();
    // A record written before the counters kept their years' history.
    await db.setMeta({ ...newSyncMeta(ORG, '25-26'), billSeq: 2, storeCode: 'MAIN' });
    await db.putAll('sales', [
      { id: 's1', orgId: ORG, data: { id: 's1', billNumber: 'MAIN/24-25/0007' } },
      { id: 's2', orgId: ORG, data: { id: 's2', billNumber: 'RTL/24-25/0003' } },
      { id: 's3', orgId: ORG, data: { id: 's3', billNumber: 'MAIN/25-26/0002' } },
    ]);
    expect(await allocateLocalBillNumber(ORG, 'TAX', { db, date: march })).toBe('MAIN/24-25/0008');
    expect(await allocateLocalBillNumber(ORG, 'RETAIL', { db, date: march })).toBe('RTL/24-25/0004');
    expect(await allocateLocalBillNumber(ORG, 'TAX', { db, date: june })).toBe('MAIN/25-26/0003');
  });
});

describe('counter merge at a pull', () => {
  it.each([
    ['same year, server ahead', { billSeq: 10, billSeqRetail: 3, fiscalYear: '24-25' }, 25, { billSeq: 25, billSeqRetail: 3 }],
    ['same year, device ahead', { billSeq: 30, billSeqRetail: 3, fiscalYear: '24-25' }, 25, { billSeq: 30, billSeqRetail: 3 }],
    ['same year, no server counter', { billSeq: 30, fiscalYear: '24-25' }, undefined, { billSeq: 30, billSeqRetail: 0 }],
    ['new year', { billSeq: 900, billSeqRetail: 40, fiscalYear: '23-24' }, 5, { billSeq: 5, billSeqRetail: 0 }],
    ['new year, nonsense from the server', { billSeq: 900, fiscalYear: '23-24' }, -2, { billSeq: 0, billSeqRetail: 0 }],
    ['no record yet', null, 7, { billSeq: 7, billSeqRetail: 0 }],
  ])('%s', (_what, stored, server, expected) => {
    expect(mergePulledBillCounter(stored, server, '24-25')).toMatchObject({ ...expected, fiscalYear: '24-25' });
  });
});
