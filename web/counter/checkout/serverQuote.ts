'use client';

import { useEffect, useRef, useState } from 'react';
import { apiFetch } from '@/foundation/api';
import type { CartLine } from '@/counter/cart';
import { isExchangeInCartLine, linesGrossRupees, type CounterQuote, type ManualDiscountMode } from '@/counter/pricing';
import type { SplitPaymentLine } from '@/counter/tender';

export const QUOTE_PATH = '/api/v1/shop/invoices/quote';
/** The quote is asked this long after the last change of the bill. */
export const QUOTE_DEBOUNCE_MS = 300;
/** An answer serves the same organisation, branch and body this long. */
export const QUOTE_CACHE_MS = 5_000;

export interface QuoteBodyInput {
  cart: readonly CartLine[];
  customerId: string | null;
  customerName: string;
  customerPhone: string;
  customerGstin: string | null;
  invoiceKind: 'TAX' | 'RETAIL';
  discountMode: ManualDiscountMode;
  discountRupees: number;
  discountPercent: number;
  /** The tax-rate field; null when blank. */
  taxRatePercent: number | null;
  taxIncluded: boolean;
  paymentMethod: string;
  selectedOfferId: string | null;
  skipOffer: boolean;
  loyaltyRedeemPoints: number;
  walletPaymentRupees: number;
  giftCardCode: string;
  splitPayments?: readonly SplitPaymentLine[] | null;
  membershipCheckout?: { action: 'enroll' | 'upgrade'; type?: string; feeRupees: number } | null;
}

const ITEM_FIELDS = [
  'inventoryItemId',
  'productId',
  'barcode',
  'sku',
  'size',
  'color',
  'variantLabel',
  'unit',
  'itemKind',
  'catalogDiscountKind',
  'catalogDiscountValue',
  'catalogDiscountPercentApplied',
] as const;

/** A cart line as a bill or quote body sends it. */
export function saleItemOf(line: CartLine): Record<string, unknown> {
  const item: Record<string, unknown> = { name: line.name, qty: line.qty, priceRupees: line.priceRupees };
  for (const key of ITEM_FIELDS) {
    const value = line[key];
    if (value !== null && value !== undefined && value !== '') item[key] = value;
  }
  if (line.skipBillDiscounts === true) item.skipBillDiscounts = true;
  if (typeof line.lineExtraDiscountRupees === 'number' && line.lineExtraDiscountRupees > 0) item.lineExtraDiscountRupees = line.lineExtraDiscountRupees;
  return item;
}

export function buildQuoteBody(input: QuoteBodyInput): Record<string, unknown> {
  const body: Record<string, unknown> = {
    customerId: input.customerId,
    customerName: input.customerName,
    customerPhone: input.customerPhone,
    customerGstin: input.customerGstin,
    invoiceKind: input.invoiceKind,
  };
  if (input.discountMode === 'percent') body.discountPercent = input.discountPercent;
  else body.discountRupees = input.discountRupees;
  if (input.invoiceKind === 'TAX' && input.taxRatePercent !== null) body.taxRatePercent = input.taxRatePercent;
  body.taxIncluded = input.invoiceKind === 'TAX' && input.taxIncluded;
  body.paymentMethod = input.paymentMethod;
  body.selectedOfferId = input.selectedOfferId;
  body.skipOffer = input.skipOffer;
  body.loyaltyRedeemPoints = input.loyaltyRedeemPoints;
  body.walletPaymentRupees = input.walletPaymentRupees;
  const exchange = input.cart.filter(isExchangeInCartLine);
  if (exchange.length > 0) {
    body.exchangeCreditRupees = linesGrossRupees(exchange);
    body.exchangeInLines = exchange.map((line) => ({ name: line.name, qty: line.qty, priceRupees: line.priceRupees, inventoryItemId: line.inventoryItemId ?? null }));
  }
  body.giftCardCode = input.giftCardCode.trim().toUpperCase() || null;
  if (input.splitPayments && input.splitPayments.every((part) => part.amountRupees > 0)) body.splitPayments = input.splitPayments;
  body.items = input.cart.filter((line) => !isExchangeInCartLine(line)).map(saleItemOf);
  if (input.membershipCheckout) body.membershipCheckout = input.membershipCheckout;
  return body;
}

export function readQuote(answer: unknown): CounterQuote | null {
  const quote = answer !== null && typeof answer === 'object' ? (answer as { quote?: unknown }).quote : undefined;
  if (quote === null || typeof quote !== 'object') return null;
  const q = quote as Record<string, unknown>;
  const num = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : null);
  return {
    billTotalRupees: num(q.billTotalRupees),
    tenderDueRupees: num(q.tenderDueRupees),
    loyaltyRedeemValueRupees: num(q.loyaltyRedeemValueRupees),
  };
}

export interface QuoteClock {
  now(): number;
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export const realQuoteClock: QuoteClock = {
  now: () => Date.now(),
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export interface QuoteScope {
  orgId: string;
  branchId: string | null;
}

export type QuoteFetch = (body: Record<string, unknown>) => Promise<unknown>;

const cloudQuote: QuoteFetch = (body) => apiFetch(QUOTE_PATH, { method: 'POST', body: JSON.stringify(body) });

/**
 * Keeps the screen's amounts honest while billing: asks the cloud for the bill's quote 300 ms
 * after the last change, serves a repeated body from a 5 s cache, and hands over only the answer
 * to the latest body. A failed quote (offline included) hands over null; the counter then shows
 * its own pricing.
 */
export class ServerQuoteClient {
  private readonly fetchQuote: QuoteFetch;
  private readonly clock: QuoteClock;
  private readonly cache = new Map<string, { at: number; quote: CounterQuote | null }>();
  private timer: unknown = null;
  private latest = '';

  constructor(options: { fetchQuote?: QuoteFetch; clock?: QuoteClock } = {}) {
    this.fetchQuote = options.fetchQuote ?? cloudQuote;
    this.clock = options.clock ?? realQuoteClock;
  }

  request(scope: QuoteScope, body: Record<string, unknown>, onQuote: (quote: CounterQuote | null) => void): void {
    const key = JSON.stringify([scope.orgId, scope.branchId, body]);
    this.latest = key;
    if (this.timer !== null) this.clock.clearTimeout(this.timer);
    this.timer = this.clock.setTimeout(() => {
      this.timer = null;
      void this.send(key, body, onQuote);
    }, QUOTE_DEBOUNCE_MS);
  }

  cancel(): void {
    if (this.timer !== null) this.clock.clearTimeout(this.timer);
    this.timer = null;
    this.latest = '';
  }

  private async send(key: string, body: Record<string, unknown>, onQuote: (quote: CounterQuote | null) => void): Promise<void> {
    const cached = this.cache.get(key);
    if (cached && this.clock.now() - cached.at < QUOTE_CACHE_MS) {
      if (this.latest === key) onQuote(cached.quote);
      return;
    }
    let quote: CounterQuote | null = null;
    try {
      quote = readQuote(await this.fetchQuote(body));
      this.cache.set(key, { at: this.clock.now(), quote });
    } catch {
      quote = null;
    }
    if (this.latest === key) onQuote(quote);
  }
}

/**
 * The quote of the bill on screen: asked through one client per counter, and answered only
 * for the body it was asked with (an older answer never stands for a changed bill).
 */
export function useServerQuote(scope: QuoteScope | null, body: Record<string, unknown> | null, client?: ServerQuoteClient): CounterQuote | null {
  const own = useRef<ServerQuoteClient | null>(null);
  own.current ??= client ?? new ServerQuoteClient();
  const key = scope && body ? JSON.stringify([scope.orgId, scope.branchId, body]) : '';
  const [answer, setAnswer] = useState<{ key: string; quote: CounterQuote | null }>({ key: '', quote: null });
  useEffect(() => {
    const quotes = own.current;
    if (!quotes) return;
    if (!scope || !body) {
      quotes.cancel();
      return;
    }
    quotes.request(scope, body, (quote) => setAnswer({ key, quote }));
    // The key carries scope and body.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);
  useEffect(() => () => own.current?.cancel(), []);
  return answer.key === key && key !== '' ? answer.quote : null;
}
