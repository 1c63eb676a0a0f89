import { apiFetch, type ApiRequestInit } from '@/foundation/api';
import { isGoodwillExchangeLine, partitionCartLines, type CartLine } from '@/counter/cart';
import { planExchangeRecords, type ExchangeLinkPlan } from './exchangePlan';

export {
  EXCHANGE_MISSING_BILL_REFERENCE,
  exchangeReturnClientId,
  goodwillExchangeClientId,
  type ExchangeLinkPlan,
  type GoodwillExchangeRequest,
} from './exchangePlan';

export interface SavedExchangeBill {
  /** The new bill's identifier as stored. */
  saleId: string;
  /** The client identifier it was saved under. */
  clientId: string;
  paymentMethod: string;
  cart: readonly CartLine[];
  staff?: { id: string; name: string } | null;
}

/** The exchange records of a bill on the counter, from its cart. */
export function planExchangeLink(bill: SavedExchangeBill): ExchangeLinkPlan {
  const { saleLines, exchangeInLines } = partitionCartLines(bill.cart);
  return planExchangeRecords({
    saleId: bill.saleId,
    clientId: bill.clientId,
    paymentMethod: bill.paymentMethod,
    saleLines,
    exchangeLines: exchangeInLines.map((line) => ({
      ...line,
      goodwill: isGoodwillExchangeLine(line),
      shopSaleId: line.exchangeSource?.shopSaleId ?? null,
      lineKey: line.exchangeSource?.lineKey ?? null,
    })),
    staff: bill.staff ?? null,
  });
}

type Fetch = <T>(path: string, init?: ApiRequestInit) => Promise<T>;

function post(fetch: Fetch, path: string, body: { clientId: string }): Promise<unknown> {
  return fetch(path, { method: 'POST', headers: { 'Idempotency-Key': body.clientId }, body: JSON.stringify(body) });
}

export interface SendExchangeOptions {
  fetch?: Fetch;
  /**
   * The device stored the bill and its exchange records in one write: the goodwill record is
   * sent by the device itself once the bill has reached the cloud.
   */
  deviceHoldsGoodwill?: boolean;
}

/** Sends the exchange records of a saved bill, each under its own key (a repeat answers the first). */
export async function sendExchangeLink(plan: ExchangeLinkPlan, options: SendExchangeOptions | Fetch = {}): Promise<void> {
  const { fetch = apiFetch, deviceHoldsGoodwill = false } = typeof options === 'function' ? { fetch: options } : options;
  if (plan.status === 'refused') throw new Error(plan.message);
  if (plan.status !== 'ready') return;
  if (plan.returnRequest) await post(fetch, '/api/v1/shop/returns', plan.returnRequest);
  if (plan.goodwillRequest && !deviceHoldsGoodwill) await post(fetch, '/api/v1/shop/returns/goodwill-exchange', plan.goodwillRequest);
}
