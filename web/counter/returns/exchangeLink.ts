import { apiFetch, type ApiRequestInit } from '@/foundation/api';
import { isBillLinkedExchangeLine, isGoodwillExchangeLine, partitionCartLines, type CartLine } from '@/counter/cart';
import type { ReturnRequest } from './returnTypes';

export const EXCHANGE_MISSING_BILL_REFERENCE = 'Exchange lines are missing the original bill reference';

/** The goodwill record of items taken back without a bill. */
export interface GoodwillExchangeRequest {
  clientId: string;
  linkedExchangeSaleId: string;
  refundMethod: string;
  lines: { inventoryItemId?: string; name: string; returnQty: number; creditRupees: number }[];
  staffId?: string;
  staffName?: string;
}

/** The identifiers of a bill's exchange records, derived from the bill's own so a repeat is the same record. */
export function exchangeReturnClientId(billClientId: string): string {
  return `${billClientId}-exchange`;
}

export function goodwillExchangeClientId(billClientId: string): string {
  return `${billClientId}-goodwill`;
}

export interface SavedExchangeBill {
  /** The new bill's identifier as stored. */
  saleId: string;
  /** The client identifier it was saved under. */
  clientId: string;
  paymentMethod: string;
  cart: readonly CartLine[];
  staff?: { id: string; name: string } | null;
}

export type ExchangeLinkPlan =
  | { status: 'none' }
  | { status: 'refused'; message: string }
  | { status: 'ready'; returnRequest: ReturnRequest | null; goodwillRequest: GoodwillExchangeRequest | null };

/**
 * What records the exchange of a saved bill: the bill-linked lines as an exchange against their
 * original bill (its replacement stock was taken by the new bill, which it names), the goodwill
 * lines as one goodwill record of the new bill.
 */
export function planExchangeLink(bill: SavedExchangeBill): ExchangeLinkPlan {
  const { saleLines, exchangeInLines } = partitionCartLines(bill.cart);
  if (exchangeInLines.length === 0) return { status: 'none' };
  const linked = exchangeInLines.filter(isBillLinkedExchangeLine);
  const goodwill = exchangeInLines.filter(isGoodwillExchangeLine);
  const staff = bill.staff ? { staffId: bill.staff.id, staffName: bill.staff.name } : {};
  let returnRequest: ReturnRequest | null = null;
  if (linked.length > 0) {
    const original = linked[0]?.exchangeSource?.shopSaleId;
    if (!original || linked.some((line) => !line.exchangeSource?.shopSaleId || !line.exchangeSource.lineKey)) {
      return { status: 'refused', message: EXCHANGE_MISSING_BILL_REFERENCE };
    }
    returnRequest = {
      clientId: exchangeReturnClientId(bill.clientId),
      shopSaleId: original,
      type: 'EXCHANGE',
      reason: 'CUSTOMER_CHANGED_MIND',
      refundMethod: bill.paymentMethod,
      lines: linked.map((line) => ({ lineKey: line.exchangeSource!.lineKey!, returnQty: line.qty })),
      exchangeItems: saleLines.map((line) => ({
        ...(line.inventoryItemId ? { inventoryItemId: line.inventoryItemId } : {}),
        name: line.name,
        qty: line.qty,
        priceRupees: line.priceRupees,
      })),
      linkedExchangeSaleId: bill.saleId,
      ...staff,
    };
  }
  const goodwillRequest: GoodwillExchangeRequest | null =
    goodwill.length > 0
      ? {
          clientId: goodwillExchangeClientId(bill.clientId),
          linkedExchangeSaleId: bill.saleId,
          refundMethod: bill.paymentMethod,
          lines: goodwill.map((line) => ({
            ...(line.inventoryItemId ? { inventoryItemId: line.inventoryItemId } : {}),
            name: line.name,
            returnQty: line.qty,
            creditRupees: line.priceRupees,
          })),
          ...staff,
        }
      : null;
  return { status: 'ready', returnRequest, goodwillRequest };
}

type Fetch = <T>(path: string, init?: ApiRequestInit) => Promise<T>;

function post(fetch: Fetch, path: string, body: { clientId: string }): Promise<unknown> {
  return fetch(path, { method: 'POST', headers: { 'Idempotency-Key': body.clientId }, body: JSON.stringify(body) });
}

/** Sends the exchange records of a saved bill, each under its own key (a repeat answers the first). */
export async function sendExchangeLink(plan: ExchangeLinkPlan, fetch: Fetch = apiFetch): Promise<void> {
  if (plan.status === 'refused') throw new Error(plan.message);
  if (plan.status !== 'ready') return;
  if (plan.returnRequest) await post(fetch, '/api/v1/shop/returns', plan.returnRequest);
  if (plan.goodwillRequest) await post(fetch, '/api/v1/shop/returns/goodwill-exchange', plan.goodwillRequest);
}
