import { multiplyAmount, round2, sumAmounts } from '@/foundation/money';
import { EXCHANGE_IN_LINE_ROLE, type CartLine } from './cartLine';

const ID_ALPHABET = '0123456789abcdefghijklmnopqrstuvwxyz';

/** A line identifier: the time in milliseconds, "-", six random base-36 characters. */
export function newLineId(now: number = Date.now(), random: () => number = Math.random): string {
  let tail = '';
  for (let i = 0; i < 6; i += 1) tail += ID_ALPHABET.charAt(Math.floor(random() * 36) % 36);
  return `${now}-${tail}`;
}

export function isExchangeInLine(line: Pick<CartLine, 'lineRole'>): boolean {
  return line.lineRole === EXCHANGE_IN_LINE_ROLE;
}

/** An item taken back without an original bill. */
export function isGoodwillExchangeLine(line: Pick<CartLine, 'lineRole' | 'goodwillExchange'>): boolean {
  return isExchangeInLine(line) && line.goodwillExchange === true;
}

/** An item taken back against a line of an earlier bill. */
export function isBillLinkedExchangeLine(line: Pick<CartLine, 'lineRole' | 'goodwillExchange'>): boolean {
  return isExchangeInLine(line) && line.goodwillExchange !== true;
}

export function partitionCartLines<T extends CartLine>(cart: readonly T[]): { saleLines: T[]; exchangeInLines: T[] } {
  const saleLines: T[] = [];
  const exchangeInLines: T[] = [];
  for (const line of cart) (isExchangeInLine(line) ? exchangeInLines : saleLines).push(line);
  return { saleLines, exchangeInLines };
}

/** Sale lines first, then the items taken back, each in their own order. */
export function sortCartForDisplay<T extends CartLine>(cart: readonly T[]): T[] {
  const { saleLines, exchangeInLines } = partitionCartLines(cart);
  return [...saleLines, ...exchangeInLines];
}

function staffKey(line: Pick<CartLine, 'staffId'>): string {
  return line.staffId ?? '';
}

/** Whether `line` would merge into `existing`. */
export function sameLine(existing: CartLine, line: CartLine): boolean {
  if (isExchangeInLine(existing)) return false;
  if (existing.priceRupees !== line.priceRupees || staffKey(existing) !== staffKey(line)) return false;
  if (line.inventoryItemId) return existing.inventoryItemId === line.inventoryItemId;
  return !existing.inventoryItemId && existing.name === line.name;
}

/** Quantities keep at most three decimals, without float dust. */
export function roundQty(qty: number): number {
  return Math.round(qty * 1000) / 1000;
}

/**
 * The cart with one more line: an equal line (same item, or same name without an item; same
 * price; same staff) takes the quantity, anything else is appended with a new id. A returned item
 * is always a line of its own.
 */
export function mergeLineIntoCart(cart: readonly CartLine[], line: CartLine, makeId: () => string = newLineId): CartLine[] {
  if (isExchangeInLine(line)) {
    return sortCartForDisplay([...cart, { ...line, id: makeId(), lineRole: EXCHANGE_IN_LINE_ROLE }]);
  }
  const at = cart.findIndex((existing) => sameLine(existing, line));
  if (at < 0) return sortCartForDisplay([...cart, { ...line, id: makeId() }]);
  const next = cart.slice();
  const existing = cart[at]!;
  next[at] = { ...existing, qty: roundQty(existing.qty + line.qty) };
  return sortCartForDisplay(next);
}

/** Merges each incoming line as a new one (its own id is not kept). */
export function mergeCarts(
  cart: readonly CartLine[],
  lines: readonly (Omit<CartLine, 'id'> & { id?: string })[],
  makeId: () => string = newLineId,
): CartLine[] {
  let out = cart.slice();
  for (const line of lines) out = mergeLineIntoCart(out, { ...line, id: '' }, makeId);
  return out;
}

export function lineTotal(line: Pick<CartLine, 'qty' | 'priceRupees'>): number {
  return round2(multiplyAmount(line.qty, line.priceRupees));
}

/** Items on the bill: the sum of |qty| over the sale lines. */
export function cartSaleLinesTotalQty(cart: readonly CartLine[]): number {
  return sumAmounts(partitionCartLines(cart).saleLines.map((line) => Math.abs(line.qty))).toNumber();
}

export function formatCartTotalQtyLabel(n: number): string {
  if (!(n > 0)) return '0 items';
  return n === 1 ? '1 item' : `${n} items`;
}

/** The line's name as the bill shows it: the name with the variant details that tell it apart. */
export function saleLineDisplayName(line: Pick<CartLine, 'name' | 'size' | 'color' | 'variantLabel'>): string {
  const name = line.name.trim();
  const details = [line.variantLabel ?? line.size, line.color]
    .map((part) => (typeof part === 'string' ? part.trim() : ''))
    .filter((part) => part !== '' && !name.toLowerCase().includes(part.toLowerCase()));
  const unique = [...new Set(details)];
  return unique.length === 0 ? name : `${name} (${unique.join(' · ')})`;
}
