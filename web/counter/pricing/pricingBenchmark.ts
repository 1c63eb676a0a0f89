/**
 * How long pricing a cart takes, run on demand (not part of the test run):
 *
 *   cd web && npx vite-node --config vitest.config.ts counter/pricing/pricingBenchmark.ts
 *
 * Prints the median time of one full pricing run (catalogue lines, bill lines,
 * offer, membership and store discount, tax, rounding) for a 10-line and a
 * 300-line cart, after a warm-up.
 */
import type { CartLine } from '@/counter/cart';
import type { CatalogPricedItem } from '@/inventory/pricing';
import { priceCounterCart } from './priceCounterCart';

function cartOf(size: number): { cart: CartLine[]; items: Map<string, CatalogPricedItem> } {
  const items = new Map<string, CatalogPricedItem>();
  const cart: CartLine[] = [];
  for (let i = 0; i < size; i += 1) {
    const id = `item-${i}`;
    items.set(id, {
      discountKind: i % 3 === 0 ? 'PERCENT' : i % 3 === 1 ? 'FIXED' : null,
      discountValue: i % 3 === 0 ? 10 : 5,
      gstRatePercent: [5, 12, 18, 28][i % 4] ?? 18,
      hsnSac: '6109',
    });
    cart.push({ id: `line-${i}`, name: `Item ${i}`, qty: 1 + (i % 4) * 0.5, priceRupees: 99.99 + i * 7.25, inventoryItemId: id });
  }
  return { cart, items };
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? (sorted[mid] ?? 0) : ((sorted[mid - 1] ?? 0) + (sorted[mid] ?? 0)) / 2;
}

function run(size: number, runs: number): void {
  const { cart, items } = cartOf(size);
  const offerLines: number[] = cart.map((_, i) => (i % 5 === 0 ? 3 : 0));
  const price = () =>
    priceCounterCart({
      cart,
      catalogItems: items,
      billTaxRatePercent: 18,
      invoiceKind: 'TAX',
      template: { defaultTaxIncluded: false, useDecimalPlaces: true, discountBasis: 'subtotal' },
      offer: { offerDiscountRupees: offerLines.reduce((a, b) => a + b, 0), lineDiscountRupees: offerLines },
      membership: { membershipDiscountRupees: 50 },
      manualDiscountMode: 'percent',
      manualDiscountPercent: 5,
    });
  for (let i = 0; i < Math.min(50, runs); i += 1) price();
  const times: number[] = [];
  for (let i = 0; i < runs; i += 1) {
    const start = performance.now();
    price();
    times.push(performance.now() - start);
  }
  console.log(`${size} lines: median ${median(times).toFixed(3)} ms per pricing run (${runs} runs)`);
}

run(10, 2000);
run(300, 200);
