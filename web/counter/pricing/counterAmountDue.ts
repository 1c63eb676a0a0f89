import { amountsMatch, maxAmount, minAmount, round2, subtractAmount, addAmounts } from '@/foundation/money';
import { catalogNumberOrZero, readCatalogNumber } from '@/inventory/pricing';
import { isExchangeInCartLine, type CartLineKindFields } from './cartLineKinds';
import { linesGrossRupees, type GrossLine } from './linesGross';

/** The server's quote of the bill (the amounts it collects), as far as the counter reads it. */
export interface CounterQuote {
  billTotalRupees?: number | null;
  tenderDueRupees?: number | null;
  loyaltyRedeemValueRupees?: number | null;
}

export interface CounterAmountDueInput {
  /** The priced total of the bill. */
  totalRupees: number;
  cart: readonly (GrossLine & CartLineKindFields)[];
  quote?: CounterQuote | null;
  /** The rupees the cashier chose to take from the customer's wallet. */
  walletPaymentRupees?: number | null;
}

export interface CounterAmountDue {
  exchangeCreditRupees: number;
  loyaltyRedeemValueRupees: number;
  walletPaymentRupees: number;
  /** Negative only on an exchange worth more than the new items: money due back. */
  billTotalRupees: number;
  tenderDueRupees: number;
  /** True when the quote's amounts are shown and collected. */
  fromQuote: boolean;
}

/** The wallet amount a bill can take: the amount chosen, at most the bill total, never below 0. */
export function walletWithinBill(walletRupees: number | null | undefined, billTotalRupees: number): number {
  return round2(minAmount(maxAmount(0, billTotalRupees), maxAmount(0, catalogNumberOrZero(walletRupees))));
}

/** What the counter collects: the total less points and exchange credit, then less the wallet. */
export function computeCounterAmountDue(input: CounterAmountDueInput): CounterAmountDue {
  const exchangeLines = input.cart.filter(isExchangeInCartLine);
  const hasExchange = exchangeLines.length > 0;
  const exchangeCreditRupees = linesGrossRupees(exchangeLines);
  const loyaltyRedeemValueRupees = round2(maxAmount(0, catalogNumberOrZero(input.quote?.loyaltyRedeemValueRupees)));
  const floor = (value: number) => (hasExchange ? value : Math.max(0, value));
  const billTotalRupees = floor(
    round2(subtractAmount(input.totalRupees, addAmounts(loyaltyRedeemValueRupees, exchangeCreditRupees))),
  );
  // The wallet pays at most the bill: never on money due back, never wallet paid out as cash.
  const walletPaymentRupees = walletWithinBill(input.walletPaymentRupees, billTotalRupees);
  const tenderDueRupees = floor(round2(subtractAmount(billTotalRupees, walletPaymentRupees)));
  const quotedTotal = readCatalogNumber(input.quote?.billTotalRupees);
  const quotedDue = readCatalogNumber(input.quote?.tenderDueRupees);
  if (!hasExchange && quotedTotal !== null && quotedDue !== null && amountsMatch(quotedTotal, billTotalRupees)) {
    return {
      exchangeCreditRupees,
      loyaltyRedeemValueRupees,
      walletPaymentRupees,
      billTotalRupees: quotedTotal,
      tenderDueRupees: quotedDue,
      fromQuote: true,
    };
  }
  return { exchangeCreditRupees, loyaltyRedeemValueRupees, walletPaymentRupees, billTotalRupees, tenderDueRupees, fromQuote: false };
}
