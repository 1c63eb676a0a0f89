import { describe, expect, it } from 'vitest';
import { buildCursorListUrl, flattenCursorPages, toCursorPage } from './cursorPages';

describe('buildCursorListUrl', () => {
  it.each<[string, Record<string, string | number | null | undefined>, string | null | undefined, string]>([
    ['/api/v1/shop/customers', {}, undefined, '/api/v1/shop/customers'],
    ['/api/v1/shop/customers', { q: '', limit: undefined, branch: null }, null, '/api/v1/shop/customers'],
    ['/api/v1/shop/customers', { q: 'ravi kumar', limit: 20 }, undefined, '/api/v1/shop/customers?q=ravi+kumar&limit=20'],
    ['/api/v1/shop/sales', { limit: 20, q: 'A&B' }, 'c-9', '/api/v1/shop/sales?limit=20&q=A%26B&cursor=c-9'],
    ['/api/v1/shop/sales?kind=TAX', { limit: 0 }, 'c-1', '/api/v1/shop/sales?kind=TAX&limit=0&cursor=c-1'],
  ])('%s %j %j', (base, params, cursor, expected) => {
    expect(buildCursorListUrl(base, params, cursor)).toBe(expected);
  });
});

describe('toCursorPage', () => {
  const rows = [{ id: 'a' }, { id: 'b' }, { id: 'c' }];

  it.each<[number, string[], string | null, boolean]>([
    [2, ['a', 'b'], 'b', true],
    [3, ['a', 'b', 'c'], null, false],
    [5, ['a', 'b', 'c'], null, false],
    [0, [], null, true],
  ])('limit %i', (limit, ids, nextCursor, hasMore) => {
    const page = toCursorPage(rows, limit);
    expect(page.items.map((row) => row.id)).toEqual(ids);
    expect([page.nextCursor, page.hasMore]).toEqual([nextCursor, hasMore]);
  });

  it('reads identifiers the caller’s way', () => {
    expect(toCursorPage([{ key: 7 }, { key: 8 }], 1, (row) => row.key).nextCursor).toBe('7');
  });
});

describe('flattenCursorPages', () => {
  it('keeps each identifier once, at its first position', () => {
    const pages = [{ items: [{ id: 'a', v: 1 }, { id: 'b', v: 1 }] }, { items: [{ id: 'a', v: 2 }, { id: 'c', v: 2 }] }];
    expect(flattenCursorPages(pages)).toEqual([
      { id: 'a', v: 1 },
      { id: 'b', v: 1 },
      { id: 'c', v: 2 },
    ]);
  });
});
