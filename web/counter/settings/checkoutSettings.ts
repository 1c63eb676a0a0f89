import { findShopSettingsBlock } from './shopSettingsBlock';
import { isSettingsRecord, ownValue, readBoolean, readFiniteNumber, type SettingsRecord } from './settingsValues';

/** A held bill lives at most a day. */
export const HOLD_BILL_MAX_MINUTES = 1440;
export const DEFAULT_HOLD_BILL_MAX_MINUTES = 30;

/** The counter's checkout rules, every one resolved. */
export interface ShopCheckoutSettings {
  holdBillMaxMinutes: number;
  invoiceReviewBeforeSubmit: boolean;
  counterInvoiceReviewBeforeSubmit: boolean;
  requireCustomerPhone: boolean;
  requireCustomerNameWhenPhone: boolean;
  collectCustomerAddress: boolean;
  requireCustomerAddress: boolean;
  allowPerLineBillDiscount: boolean;
  allowBlankManualItemName: boolean;
  allowNegativeStock: boolean;
  allowGoodwillExchange: boolean;
  allowGoodwillExchangeOnTaxInvoices: boolean;
}

export type BooleanCheckoutRule = Exclude<keyof ShopCheckoutSettings, 'holdBillMaxMinutes'>;

export const DEFAULT_SHOP_CHECKOUT_SETTINGS: Readonly<ShopCheckoutSettings> = {
  holdBillMaxMinutes: DEFAULT_HOLD_BILL_MAX_MINUTES,
  invoiceReviewBeforeSubmit: true,
  counterInvoiceReviewBeforeSubmit: true,
  requireCustomerPhone: false,
  requireCustomerNameWhenPhone: false,
  collectCustomerAddress: false,
  requireCustomerAddress: false,
  allowPerLineBillDiscount: false,
  allowBlankManualItemName: false,
  allowNegativeStock: false,
  allowGoodwillExchange: true,
  allowGoodwillExchangeOnTaxInvoices: false,
};

export const CHECKOUT_RULE_KEYS = Object.keys(DEFAULT_SHOP_CHECKOUT_SETTINGS) as (keyof ShopCheckoutSettings)[];
const BOOLEAN_RULE_KEYS = CHECKOUT_RULE_KEYS.filter((key) => key !== 'holdBillMaxMinutes') as BooleanCheckoutRule[];

/** Minutes rounded and kept within 1 … 1440; anything that is not a number is the default 30. */
export function clampHoldBillMinutes(value: unknown): number {
  const minutes = readFiniteNumber(value);
  if (minutes === undefined) return DEFAULT_HOLD_BILL_MAX_MINUTES;
  return Math.min(HOLD_BILL_MAX_MINUTES, Math.max(1, Math.round(minutes)));
}

/** The rules a stored checkout object holds, each of the right type; undefined when none. */
export function parseStoredCheckoutRules(value: unknown): Partial<ShopCheckoutSettings> | undefined {
  if (!isSettingsRecord(value)) return undefined;
  const rules: Partial<ShopCheckoutSettings> = {};
  const minutes = readFiniteNumber(ownValue(value, 'holdBillMaxMinutes'));
  if (minutes !== undefined) rules.holdBillMaxMinutes = minutes;
  for (const key of BOOLEAN_RULE_KEYS) {
    const flag = readBoolean(ownValue(value, key));
    if (flag !== undefined) rules[key] = flag;
  }
  return Object.keys(rules).length > 0 ? rules : undefined;
}

function isBareCheckout(value: SettingsRecord): boolean {
  return !Object.hasOwn(value, 'checkout') && CHECKOUT_RULE_KEYS.some((key) => Object.hasOwn(value, key));
}

/**
 * The checkout rules of an organisation's settings, or of a bare checkout object such as
 * the checkout-settings answer. A rule that depends on another (address required needs the
 * address collected; goodwill on tax invoices needs goodwill) is off while the other is off,
 * so no counter asks for a field it does not show.
 */
export function resolveShopCheckoutSettings(settingsOrCheckout: unknown): ShopCheckoutSettings {
  let stored: unknown;
  if (isSettingsRecord(settingsOrCheckout) && isBareCheckout(settingsOrCheckout)) stored = settingsOrCheckout;
  else stored = ownValue(findShopSettingsBlock(settingsOrCheckout), 'checkout');
  const record = isSettingsRecord(stored) ? stored : {};

  const rules: ShopCheckoutSettings = { ...DEFAULT_SHOP_CHECKOUT_SETTINGS };
  rules.holdBillMaxMinutes = clampHoldBillMinutes(ownValue(record, 'holdBillMaxMinutes'));
  for (const key of BOOLEAN_RULE_KEYS) {
    const flag = readBoolean(ownValue(record, key));
    if (flag !== undefined) rules[key] = flag;
  }
  rules.requireCustomerAddress = rules.requireCustomerAddress && rules.collectCustomerAddress;
  rules.allowGoodwillExchangeOnTaxInvoices = rules.allowGoodwillExchangeOnTaxInvoices && rules.allowGoodwillExchange;
  return rules;
}

type NoticeRules = Pick<
  ShopCheckoutSettings,
  'requireCustomerPhone' | 'requireCustomerNameWhenPhone' | 'collectCustomerAddress' | 'requireCustomerAddress'
>;

/** The sentence the bill form shows about the customer fields it insists on; null when none apply. */
export function checkoutPolicyNoticeLine(rules: NoticeRules): string | null {
  const parts: string[] = [];
  if (rules.requireCustomerPhone) parts.push('Phone number is required before you can save this bill.');
  if (rules.requireCustomerNameWhenPhone) parts.push('Customer name is required when a mobile number is on the bill.');
  if (rules.collectCustomerAddress) {
    parts.push(rules.requireCustomerAddress ? 'Billing address is required.' : 'Billing address is collected on this bill.');
  }
  return parts.length > 0 ? parts.join(' ') : null;
}

/** "45 min" below an hour; whole hours as "2h", others to one decimal ("1.5h"). */
export function formatHoldBillMaxLabel(minutes: unknown): string {
  const clamped = clampHoldBillMinutes(minutes);
  if (clamped < 60) return `${clamped} min`;
  const hours = Math.round((clamped / 60) * 10) / 10;
  return `${hours}h`;
}
