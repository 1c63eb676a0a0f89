import { catalogNumberOrZero } from '@/inventory/pricing';
import { isBillCartLine, isProductCartLine, isSkipCartLine, type CartLineKindFields } from './cartLineKinds';

/*
 * Three lists run beside the cart: the cart itself, the bill lines (the cart
 * without its exchange-in lines: what pricing answers per line) and the product
 * lines (the bill lines without the membership sale line: what the offer and
 * membership previews answer per line).
 */

/**
 * Lays per-product values onto the cart: every product line takes the next
 * value; exchange-in lines, the membership sale line and any line that takes no
 * bill discount get 0.
 */
export function alignProductNumericArrayToCart(cart: readonly CartLineKindFields[], values: readonly unknown[]): number[] {
  let next = 0;
  return cart.map((line) => {
    if (!isProductCartLine(line)) return 0;
    const value = values[next];
    next += 1;
    return isSkipCartLine(line) ? 0 : catalogNumberOrZero(value);
  });
}

/**
 * Lays a per-line pricing list onto the cart. A list with one entry per cart
 * line is returned as it is; one with an entry per bill line (what pricing
 * answers) skips the exchange-in lines; anything else is read as one entry per
 * product line. Rows without an entry take the filler.
 */
export function alignProductPricingArrayToCart<T>(cart: readonly CartLineKindFields[], values: readonly T[], filler: T): T[] {
  if (values.length === cart.length) return [...values];
  const billCount = cart.filter(isBillCartLine).length;
  const takes = values.length === billCount ? isBillCartLine : isProductCartLine;
  let next = 0;
  return cart.map((line) => {
    if (!takes(line)) return filler;
    const value = values[next];
    next += 1;
    return value === undefined ? filler : value;
  });
}

/** The bill line of a cart row, or -1 for an exchange-in row (it has no bill line). */
export function pricedLineIndexForCartRow(cart: readonly CartLineKindFields[], rowIndex: number): number {
  const row = cart[rowIndex];
  if (!row || !isBillCartLine(row)) return -1;
  return cart.slice(0, rowIndex).filter(isBillCartLine).length;
}

/** Position of each product line among the product lines, by line identifier. */
export function productIndexByLineId(cart: readonly CartLineKindFields[]): Map<string, number> {
  const index = new Map<string, number>();
  cart.filter(isProductCartLine).forEach((line, position) => {
    if (typeof line.id === 'string' && !index.has(line.id)) index.set(line.id, position);
  });
  return index;
}

/**
 * A preview's per-product amounts as one amount per bill line, or null when
 * the preview did not answer for every product line (its total is then spread).
 */
export function productValuesForBillLines(
  cart: readonly CartLineKindFields[],
  values: readonly unknown[] | null | undefined,
): number[] | null {
  if (!values || values.length !== cart.filter(isProductCartLine).length) return null;
  const aligned = alignProductNumericArrayToCart(cart, values);
  return aligned.filter((_, i) => isBillCartLine(cart[i] as CartLineKindFields));
}
