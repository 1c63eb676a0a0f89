import { round2, subtractAmount, sumAmounts, toNumber } from '@/foundation/money';
import type { CartChange, CartLine } from './cartLine';
import { isBillLinkedExchangeLine, isExchangeInLine, roundQty } from './cartOps';

const MONEY_EPSILON = 0.004;

export const EXCHANGE_CREDIT_ABOVE_MRP_AT_CART = 'Exchange credit cannot exceed MRP on this line';

export function overReturnText(name: string, remaining: number): string {
  return `Only ${remaining} of ${name} can still be returned on this bill.`;
}

/** The most a unit of the line may be credited: its MRP, when it has one. */
export function exchangeCreditUnitCapRupees(line: Pick<CartLine, 'listPriceRupees'>): number | null {
  const list = line.listPriceRupees;
  if (typeof list !== 'number' || !Number.isFinite(list)) return null;
  const cap = round2(list);
  return cap > MONEY_EPSILON ? cap : null;
}

export function exchangeCreditExceedsCap(line: Pick<CartLine, 'listPriceRupees'>, credit: number): boolean {
  const cap = exchangeCreditUnitCapRupees(line);
  return cap !== null && credit > cap + MONEY_EPSILON;
}

/**
 * How much of its original bill line a returned line may take back: what was still returnable
 * when the bill was found, less what the cart's other lines take of the same original line.
 * Null when the line is not tied to a bill line or its returnable quantity is not known.
 */
export function exchangeLineReturnableQty(cart: readonly CartLine[], line: CartLine): number | null {
  const source = line.exchangeSource;
  const returnable = source?.returnableQty;
  if (!isBillLinkedExchangeLine(line) || !source?.shopSaleId || !source.lineKey) return null;
  if (typeof returnable !== 'number' || !Number.isFinite(returnable)) return null;
  const others = cart.filter(
    (entry) =>
      entry.id !== line.id &&
      isExchangeInLine(entry) &&
      entry.exchangeSource?.shopSaleId === source.shopSaleId &&
      entry.exchangeSource?.lineKey === source.lineKey,
  );
  return Math.max(0, toNumber(subtractAmount(returnable, sumAmounts(others.map((entry) => entry.qty)))));
}

/** Whether a returned line may hold `qty` and be credited `credit` per unit: nothing, or the refusal. */
export function exchangeLineProblem(cart: readonly CartLine[], line: CartLine, qty: number, credit: number): string | null {
  if (exchangeCreditExceedsCap(line, credit)) return EXCHANGE_CREDIT_ABOVE_MRP_AT_CART;
  const left = exchangeLineReturnableQty(cart, line);
  if (left !== null && roundQty(qty) > left + 1e-9) return overReturnText(line.name.trim() || 'this item', left);
  return null;
}

/** The cart with a returned line replaced by its edit, refused when the edit credits above the MRP or takes back more than is returnable. */
export function replaceExchangeLine(cart: readonly CartLine[], edited: CartLine): CartChange {
  const current = cart.find((entry) => entry.id === edited.id);
  if (!current || !isExchangeInLine(current)) return { ok: true, cart: cart.slice() };
  const problem = exchangeLineProblem(cart, { ...current, ...edited }, edited.qty, edited.priceRupees);
  if (problem) return { ok: false, message: problem };
  return { ok: true, cart: cart.map((entry) => (entry.id === edited.id ? edited : entry)) };
}
