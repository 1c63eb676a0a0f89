import { MoneyDecimal, parseDecimalText } from '@/foundation/money';

/** A price as lists carry it (number, decimal text, big integer); null when missing, empty or not a number. */
function readPrice(value: unknown): MoneyDecimal | null {
  if (typeof value === 'bigint') return new MoneyDecimal(value.toString());
  if (typeof value === 'number') return Number.isFinite(value) ? new MoneyDecimal(value) : null;
  if (typeof value === 'string') return parseDecimalText(value);
  return null;
}

/** Missing prices sort after every price. */
function comparePrices(a: MoneyDecimal | null, b: MoneyDecimal | null): number {
  if (a === null) return b === null ? 0 : 1;
  if (b === null) return -1;
  return a.comparedTo(b);
}

/**
 * A new list ordered by price, cheapest first, entries without a price last.
 * Equal prices (two missing ones too) go by the tie-break, else keep their order.
 */
export function sortByMrpAsc<T>(
  list: readonly T[],
  priceOf: (entry: T) => unknown,
  tieBreak?: (a: T, b: T) => number,
): T[] {
  const keyed = list.map((entry) => ({ entry, price: readPrice(priceOf(entry)) }));
  keyed.sort((a, b) => comparePrices(a.price, b.price) || (tieBreak ? tieBreak(a.entry, b.entry) : 0));
  return keyed.map((k) => k.entry);
}

/** The lowest selling price of the variants in whole paise; null when none has a price. */
export function minSellPaiseOf(variants: readonly { sellPaise?: unknown }[] | null | undefined): bigint | null {
  let best: MoneyDecimal | null = null;
  for (const variant of variants ?? []) {
    const price = readPrice(variant.sellPaise);
    if (price !== null && (best === null || price.lessThan(best))) best = price;
  }
  return best === null ? null : BigInt(best.toDecimalPlaces(0, MoneyDecimal.ROUND_HALF_CEIL).toFixed(0));
}
