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

export interface ExchangePlanSaleLine {
  inventoryItemId?: string | null;
  name: string;
  qty: number;
  priceRupees: number;
}

export interface ExchangePlanInLine extends ExchangePlanSaleLine {
  goodwill: boolean;
  shopSaleId?: string | null;
  lineKey?: string | null;
}

/** A saved bill as its exchange records need it; the counter's cart and the stored body both map to it. */
export interface ExchangePlanInput {
  /** The new bill's identifier as stored. */
  saleId: string;
  /** The client identifier it was saved under. */
  clientId: string;
  paymentMethod: string;
  saleLines: readonly ExchangePlanSaleLine[];
  exchangeLines: readonly ExchangePlanInLine[];
  staff?: { id: string; name: string } | null;
}

export type ExchangeLinkPlan =
  | { status: 'none' }
  | { status: 'refused'; message: string }
  | { status: 'ready'; returnRequest: ReturnRequest | null; goodwillRequest: GoodwillExchangeRequest | null };

const present = (text: string | null | undefined): text is string => typeof text === 'string' && text.trim() !== '';

/**
 * What records the exchange of a saved bill: the bill-linked lines as an exchange against their
 * original bill (its replacement stock was taken by the new bill, which it names), the goodwill
 * lines as one goodwill record of the new bill.
 */
export function planExchangeRecords(input: ExchangePlanInput): ExchangeLinkPlan {
  if (input.exchangeLines.length === 0) return { status: 'none' };
  const linked = input.exchangeLines.filter((line) => !line.goodwill);
  const goodwill = input.exchangeLines.filter((line) => line.goodwill);
  const staff = input.staff ? { staffId: input.staff.id, ...(present(input.staff.name) ? { staffName: input.staff.name } : {}) } : {};
  let returnRequest: ReturnRequest | null = null;
  if (linked.length > 0) {
    const original = linked[0]?.shopSaleId;
    if (!present(original) || linked.some((line) => !present(line.shopSaleId) || !present(line.lineKey))) {
      return { status: 'refused', message: EXCHANGE_MISSING_BILL_REFERENCE };
    }
    returnRequest = {
      clientId: exchangeReturnClientId(input.clientId),
      shopSaleId: original,
      type: 'EXCHANGE',
      reason: 'CUSTOMER_CHANGED_MIND',
      refundMethod: input.paymentMethod,
      lines: linked.map((line) => ({ lineKey: line.lineKey!, returnQty: line.qty })),
      exchangeItems: input.saleLines.map((line) => ({
        ...(present(line.inventoryItemId) ? { inventoryItemId: line.inventoryItemId } : {}),
        name: line.name,
        qty: line.qty,
        priceRupees: line.priceRupees,
      })),
      linkedExchangeSaleId: input.saleId,
      ...staff,
    };
  }
  const goodwillRequest: GoodwillExchangeRequest | null =
    goodwill.length > 0
      ? {
          clientId: goodwillExchangeClientId(input.clientId),
          linkedExchangeSaleId: input.saleId,
          refundMethod: input.paymentMethod,
          lines: goodwill.map((line) => ({
            ...(present(line.inventoryItemId) ? { inventoryItemId: line.inventoryItemId } : {}),
            name: line.name,
            returnQty: line.qty,
            creditRupees: line.priceRupees,
          })),
          ...staff,
        }
      : null;
  return { status: 'ready', returnRequest, goodwillRequest };
}

function recordOf(value: unknown): Record<string, unknown> | null {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
}
const textOf = (value: unknown): string | null => (typeof value === 'string' && value.trim() !== '' ? value : null);
const numberOf = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

/**
 * The exchange records of a bill from its stored body (the `items` sold and the
 * `exchangeInLines` taken back), as the device stores them with the bill.
 */
export function planExchangeFromSubmission(body: Record<string, unknown>, saleId: string, clientId: string): ExchangeLinkPlan {
  const rows = (value: unknown): Record<string, unknown>[] => (Array.isArray(value) ? value.flatMap((row: unknown): Record<string, unknown>[] => { const found = recordOf(row); return found ? [found] : []; }) : []);
  const staffId = textOf(body.staffId);
  const staffName = textOf(body.salesBoyName);
  return planExchangeRecords({
    saleId,
    clientId,
    paymentMethod: textOf(body.paymentMethod) ?? 'CASH',
    saleLines: rows(body.items).map((item) => ({
      inventoryItemId: textOf(item.inventoryItemId),
      name: textOf(item.name) ?? textOf(item.productName) ?? 'Item',
      qty: numberOf(item.qty),
      priceRupees: numberOf(item.priceRupees),
    })),
    exchangeLines: rows(body.exchangeInLines).map((line) => {
      const source = recordOf(line.exchangeSource);
      return {
        goodwill: line.goodwillExchange === true,
        shopSaleId: textOf(source?.shopSaleId),
        lineKey: textOf(source?.lineKey),
        inventoryItemId: textOf(line.inventoryItemId),
        name: textOf(line.name) ?? 'Item',
        qty: numberOf(line.qty),
        priceRupees: numberOf(line.priceRupees),
      };
    }),
    staff: staffId ? { id: staffId, name: staffName ?? '' } : null,
  });
}
