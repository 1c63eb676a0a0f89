import { describe, expect, it } from 'vitest';
import { minSellPaiseOf, sortByMrpAsc } from './priceOrdering';

interface Row {
  name: string;
  sellPaise?: string | number | null;
}

describe('sortByMrpAsc', () => {
  const rows: Row[] = [
    { name: 'b', sellPaise: '25000' },
    { name: 'missing' },
    { name: 'a', sellPaise: 9900 },
    { name: 'blank', sellPaise: '' },
    { name: 'c', sellPaise: '25000' },
    { name: 'word', sellPaise: 'n/a' },
  ];

  it('orders by price with missing prices last and keeps input order on ties', () => {
    const sorted = sortByMrpAsc(rows, (r) => r.sellPaise);
    expect(sorted.map((r) => r.name)).toEqual(['a', 'b', 'c', 'missing', 'blank', 'word']);
    expect(rows[0]?.name).toBe('b');
  });

  it('lets the tie-break order equal and missing prices', () => {
    const sorted = sortByMrpAsc(rows, (r) => r.sellPaise, (x, y) => y.name.localeCompare(x.name));
    expect(sorted.map((r) => r.name)).toEqual(['a', 'c', 'b', 'word', 'missing', 'blank']);
  });

  it('compares large paise exactly', () => {
    const sorted = sortByMrpAsc([{ p: '9007199254740993' }, { p: '9007199254740992' }], (r) => r.p);
    expect(sorted.map((r) => r.p)).toEqual(['9007199254740992', '9007199254740993']);
  });
});

describe('minSellPaiseOf', () => {
  it('takes the lowest readable price', () => {
    expect(minSellPaiseOf([{ sellPaise: '25000' }, { sellPaise: null }, { sellPaise: 9900 }])).toBe(9900n);
    expect(minSellPaiseOf([{ sellPaise: null }, {}])).toBeNull();
    expect(minSellPaiseOf([])).toBeNull();
  });
});
