import { maxAmount, minAmount, multiplyAmount, round2, sumAmounts } from '@/foundation/money';
import { EXCHANGE_IN_LINE_ROLE, exchangeCreditUnitCapRupees, isExchangeInLine, newLineId, partitionCartLines, type CartLine } from '@/counter/cart';

export { EXCHANGE_CREDIT_ABOVE_MRP_AT_CART, exchangeCreditExceedsCap, exchangeCreditUnitCapRupees } from '@/counter/cart';

const MONEY_EPSILON = 0.004;

/**
 * The cart with the returned items appended as exchange-in lines, each under a new identifier,
 * the sale lines kept first.
 */
export function appendExchangeInLines(
  cart: readonly CartLine[],
  lines: readonly (Omit<CartLine, 'id'> & { id?: string })[],
  makeId: () => string = newLineId,
): CartLine[] {
  const added = lines.map((line) => ({ ...line, id: makeId(), lineRole: EXCHANGE_IN_LINE_ROLE }));
  const { saleLines, exchangeInLines } = partitionCartLines([...cart, ...added]);
  return [...saleLines, ...exchangeInLines];
}

/** What the returned items of the bill are worth: Σ qty × credit of its exchange-in lines. */
export function exchangeInCreditRupees(cart: readonly CartLine[]): number {
  return round2(sumAmounts(cart.filter(isExchangeInLine).map((line) => multiplyAmount(line.qty, line.priceRupees))));
}

export function clampExchangeCreditRupees(line: Pick<CartLine, 'listPriceRupees'>, credit: number): number {
  const floor = round2(maxAmount(0, Number.isFinite(credit) ? credit : 0));
  const cap = exchangeCreditUnitCapRupees(line);
  return cap === null ? floor : round2(minAmount(floor, cap));
}

/** The rate printed on a returned line: the MRP when it is above the price paid, else the price. */
export function exchangeReturnLineRateRupees(line: Pick<CartLine, 'priceRupees' | 'listPriceRupees'>): number {
  const list = line.listPriceRupees;
  if (typeof list === 'number' && Number.isFinite(list) && list > line.priceRupees + MONEY_EPSILON) return list;
  return line.priceRupees;
}

export function exchangeCreditCapText(capRupees: string): { hint: string; refusal: string } {
  return { hint: `MRP ${capRupees} per unit — credit cannot exceed MRP`, refusal: `Credit cannot be more than MRP (${capRupees})` };
}
