import { describe, expect, it } from 'vitest';
import { readCatalogProduct, type CatalogProduct } from '../records/catalogProduct';
import { ageCutoffMs, filterProducts, indexProducts, orderProducts } from './stockList';
import { historyActorText, historyEventTitle, historyStockLine } from './itemHistory';

function product(key: string, prices: (string | null)[], createdAt = '2026-01-01T00:00:00Z'): CatalogProduct {
  const p = readCatalogProduct({
    id: key,
    name: key,
    createdAt,
    variants: prices.map((sellPaise, i) => ({ id: `${key}-${i}`, name: key, sellPaise, quantity: 1 })),
  });
  if (!p) throw new Error('bad fixture');
  return p;
}

const labels = { category: (k: string | null) => k ?? 'Uncategorized', subCategory: () => null };
const NOW = Date.parse('2026-12-16T10:00:00Z');

describe('stock list order', () => {
  it('puts products by their cheapest variant, unpriced ones last by name', () => {
    const list = orderProducts([product('P3', [null]), product('P1', ['30000', '10000']), product('P0', [null]), product('P2', ['20000'])]);
    expect(list.map((p) => p.name)).toEqual(['P1', 'P2', 'P0', 'P3']);
    expect(list[0]?.variants[0]?.sellPaise).toBe(10000n);
  });
});

describe('age filter', () => {
  it.each([
    ['custom-days', '0', ''],
    ['custom-days', 'abc', ''],
    ['custom-date', '', '2026-02-31'],
    ['custom-date', '', 'yesterday'],
  ] as const)('%s with "%s%s" is switched off', (filter, days, date) => {
    expect(ageCutoffMs(filter, days, date, NOW)).toBeNull();
  });

  it('"1y" hides a product 100 days old and keeps an older one; commas count in custom days', () => {
    const young = product('young', ['100'], new Date(NOW - 100 * 86_400_000).toISOString());
    const old = product('old', ['100'], '2025-01-01T00:00:00Z');
    const indexed = indexProducts([young, old], labels);
    const base = { search: '', category: null, subCategory: null, stock: 'all' as const };
    expect(filterProducts(indexed, { ...base, ageCutoffMs: ageCutoffMs('1y', '', '', NOW) }).map((p) => p.name)).toEqual(['old']);
    expect(ageCutoffMs('custom-days', '1,000', '', NOW)).toBe(NOW - 1000 * 86_400_000);
  });
});

describe('history lines', () => {
  it.each([
    [{ kind: 'STOCK_RECEIVED', actorUser: null, qtyBefore: 5, qtyAfter: 8, qtyDelta: 3 }, 'Stock added', 'By System', 'Stock: 5 → 8 (+3)'],
    [{ kind: 'PRICE_SYNC', actorUser: { name: 'Asha' }, qtyBefore: null, qtyAfter: null, qtyDelta: null }, 'PRICE SYNC', 'By Asha', null],
    [{ kind: 'CREATED', actorUser: null, qtyBefore: null, qtyAfter: 4, qtyDelta: null }, 'Created', 'By Not recorded', null],
    [{ kind: 'STOCK_ADJUSTED', actorUser: { email: 'o@x.in' }, qtyBefore: 6, qtyAfter: 5, qtyDelta: -1 }, 'Stock adjusted', 'By o@x.in', 'Stock: 6 → 5 (-1)'],
  ])('%o reads "%s", "%s", %s', (event, title, actor, line) => {
    expect(historyEventTitle(event.kind)).toBe(title);
    expect(historyActorText(event)).toBe(actor);
    expect(historyStockLine(event)).toBe(line);
  });
});
