import { isExchangeInLine, type CartLine } from '@/counter/cart';
import { formatRupees } from '@/foundation/format';

/** The exchange a counter bill is in, from its exchange-in lines. */
export type ExchangeSession =
  | { kind: 'none' }
  | { kind: 'goodwill' }
  | { kind: 'with_bill'; sourceSaleId: string | null; sourceBillNumber: string | null };

export function exchangeSessionOf(cart: readonly CartLine[]): ExchangeSession {
  const first = cart.find(isExchangeInLine);
  if (!first) return { kind: 'none' };
  if (first.goodwillExchange === true) return { kind: 'goodwill' };
  return {
    kind: 'with_bill',
    sourceSaleId: first.exchangeSource?.shopSaleId ?? null,
    sourceBillNumber: first.exchangeSource?.billNumber ?? null,
  };
}

export const GOODWILL_ON_LINKED_BILL = 'This bill is linked to an original invoice. Start a new bill for goodwill exchange.';
export const LINKED_ON_GOODWILL_BILL = 'This bill uses goodwill exchange only. You cannot link a different original bill.';

/** Why lines cannot join the bill's exchange, or null when they can. */
export function exchangeAppendRefusal(
  session: ExchangeSession,
  incoming: { goodwill: true } | { goodwill: false; sourceSaleId: string; billNumber: string | null },
): string | null {
  if (session.kind === 'none') return null;
  if (incoming.goodwill) return session.kind === 'with_bill' ? GOODWILL_ON_LINKED_BILL : null;
  if (session.kind === 'goodwill') return LINKED_ON_GOODWILL_BILL;
  if (session.sourceSaleId && session.sourceSaleId !== incoming.sourceSaleId) {
    return `Exchange is locked to bill ${session.sourceBillNumber ?? 'the original invoice'}.`;
  }
  return null;
}

/** The bill finder of a with-bill session refuses another bill. */
export function lockedBillRefusal(session: ExchangeSession, foundSaleId: string): string | null {
  if (session.kind !== 'with_bill' || !session.sourceSaleId || session.sourceSaleId === foundSaleId) return null;
  return `This exchange is locked to bill ${session.sourceBillNumber ?? 'the original invoice'}.`;
}

/** An exchange is refused while the bill already owes the customer money. */
export function dueBackRefusal(tenderDueRupees: number): string | null {
  if (tenderDueRupees >= -0.004) return null;
  return `${formatRupees(-tenderDueRupees)} is due back to the customer on this bill. Checkout or add sale items before another exchange.`;
}
