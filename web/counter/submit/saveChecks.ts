import { indianLocalMobileDigits } from '@/foundation/fields';
import { isBillLinkedExchangeLine, type CartLine } from '@/counter/cart';
import { EXCHANGE_MISSING_BILL_REFERENCE } from '@/counter/returns/exchangePlan';
import { isExchangeInCartLine, isProductCartLine } from '@/counter/pricing';
import { validateCartStock, type StockCheckItem } from '@/inventory/stock/stockRules';
import { courierCheckError, type CourierState } from './courier';

export const SAVE_CHECK_TEXTS = {
  allBranches: 'Select a single branch to bill — checkout is disabled while viewing All branches',
  exchangeOnly: 'Scan replacement items for this exchange',
  emptyCart: 'Add at least one item to the invoice',
  membershipMobile: 'Enter a 10-digit mobile on the bill to add membership',
  membershipCard: 'Enter the membership card number',
  creditOff: 'Udhaar (credit ledger) is off. Turn it on in Manage Organization → Features.',
  checkingOffers: 'Checking offers…',
  confirmMinusBill: 'Confirm minus bill',
  phoneRequired: 'Customer phone is required (10-digit mobile).',
  addressRequired: 'Customer address is required.',
} as const;

/** The state of the bill the save checks read, each part as the counter already worked it out. */
export interface SaveCheckInput {
  singleBranch: boolean;
  cart: readonly CartLine[];
  membership?: {
    selling: boolean;
    customerPicked: boolean;
    /** The mobile on the bill. */
    phone: string | null;
    cardRequired: boolean;
    cardNumber: string | null;
  } | null;
  paymentMethod: string;
  creditModuleOn: boolean;
  /** "loading": the offer preview has not answered; "dialog": the cashier must choose; "settled" otherwise. */
  offer: 'loading' | 'dialog' | 'settled';
  /** Money is due back on an exchange and the cashier has not confirmed the minus bill. */
  minusBillUnconfirmed?: boolean;
  /** The nothing-due, cash and split checks of tender, in that order: the first text or null. */
  tenderError?: string | null;
  stock?: {
    inventoryModuleOn: boolean;
    allowNegativeStock: boolean;
    /** The counter finds items by search: lines of items it does not know are not checked. */
    searchMode: boolean;
    items: readonly StockCheckItem[];
  } | null;
  /** The customer fields' check of the bill form: its text or null. */
  customerFieldsError?: string | null;
  requireCustomerPhone: boolean;
  customerName: string | null;
  customerPhone: string | null;
  collectCustomerAddress: boolean;
  requireCustomerAddress: boolean;
  billingAddress: string | null;
  courier?: CourierState | null;
}

export type SaveCheckResult =
  | { ok: true }
  | { ok: false; message: string }
  /** The save waits for a dialog; after the cashier's answer it runs the checks again. */
  | { ok: false; action: 'offer-dialog' | 'confirm-minus-bill' };

/** The refusal of a line whose quantity or price is below 0. */
export function negativeLineText(name: string): string {
  return `${name.trim() || 'Item'}: quantity and price cannot be below 0`;
}

function fail(message: string): SaveCheckResult {
  return { ok: false, message };
}

/** The checks before a bill is sent, in their order: the first that fails is the answer. */
export function runSaveChecks(input: SaveCheckInput): SaveCheckResult {
  if (!input.singleBranch) return fail(SAVE_CHECK_TEXTS.allBranches);
  const productLines = input.cart.filter(isProductCartLine);
  if (productLines.length === 0) {
    return fail(input.cart.some(isExchangeInCartLine) ? SAVE_CHECK_TEXTS.exchangeOnly : SAVE_CHECK_TEXTS.emptyCart);
  }
  // A returned line that names no line of its original bill could never be returned against it.
  if (input.cart.some((line) => isBillLinkedExchangeLine(line) && (!line.exchangeSource?.shopSaleId?.trim() || !line.exchangeSource.lineKey?.trim()))) {
    return fail(EXCHANGE_MISSING_BILL_REFERENCE);
  }
  // A line below 0 would lower the bill: the cashier corrects it rather than have it priced at nothing.
  const negative = input.cart.find((line) => line.qty < 0 || line.priceRupees < 0);
  if (negative) return fail(negativeLineText(negative.name));
  const m = input.membership;
  if (m?.selling) {
    if (!m.customerPicked && indianLocalMobileDigits(m.phone) === '') return fail(SAVE_CHECK_TEXTS.membershipMobile);
    if (m.cardRequired && (m.cardNumber ?? '').trim() === '') return fail(SAVE_CHECK_TEXTS.membershipCard);
  }
  if (input.paymentMethod === 'CREDIT' && !input.creditModuleOn) return fail(SAVE_CHECK_TEXTS.creditOff);
  if (input.offer === 'loading') return fail(SAVE_CHECK_TEXTS.checkingOffers);
  if (input.offer === 'dialog') return { ok: false, action: 'offer-dialog' };
  if (input.minusBillUnconfirmed) return { ok: false, action: 'confirm-minus-bill' };
  if (input.tenderError) return fail(input.tenderError);
  const stock = input.stock;
  if (stock?.inventoryModuleOn) {
    const checked = validateCartStock(productLines, stock.items, {
      allowNegative: stock.allowNegativeStock,
      ignoreUnknown: stock.searchMode,
    });
    if (!checked.ok) return fail(checked.message);
  }
  if (input.customerFieldsError) return fail(input.customerFieldsError);
  if (input.requireCustomerPhone && indianLocalMobileDigits(input.customerPhone) === '') return fail(SAVE_CHECK_TEXTS.phoneRequired);
  if (input.collectCustomerAddress && input.requireCustomerAddress && (input.billingAddress ?? '').trim() === '') {
    return fail(SAVE_CHECK_TEXTS.addressRequired);
  }
  if (input.courier) {
    const courier = courierCheckError(input.courier, input.customerName, input.customerPhone);
    if (courier) return fail(courier);
  }
  return { ok: true };
}
