import { normalizeStoredBarcodeLabel } from './barcodeLabelBlock';
import {
  BILL_NUMBER_SCHEMES,
  BILL_NUMBER_SCOPES,
  CONTINUOUS_RESETS,
  cleanBillCashierCode,
  parseBillNumberCustomFormat,
} from './billNumberSettings';
import { clampHoldBillMinutes, parseStoredCheckoutRules } from './checkoutSettings';
import { normalizeCostCodeTiers } from './costCodes';
import { parseStoredInvoiceAdminPolicy } from './invoiceAdminPolicy';
import { mergeInvoiceBlock } from './mergeInvoiceSettings';
import { mergePaymentReminderSettings } from './paymentReminders';
import { mergeStoredPrinters } from './printersBlock';
import { readShopBlockForWrite, withShopBlock } from './shopSettingsBlock';
import { isSettingsRecord, ownValue, readChoice, readTrimmed, type SettingsRecord } from './settingsValues';

export const UPI_QR_LABEL_MAX_LENGTH = 80;

type Block = SettingsRecord;
type Rule = (block: Block, value: unknown, key: string) => void;

function put(block: Block, key: string, value: unknown): void {
  if (value === undefined) delete block[key];
  else block[key] = value;
}

const trimmedOrRemoved: Rule = (block, value, key) => put(block, key, readTrimmed(value));
const booleanSet: Rule = (block, value, key) => {
  if (typeof value === 'boolean') block[key] = value;
};
const trueOrRemoved: Rule = (block, value, key) => put(block, key, value === true ? true : undefined);
const validOrRemoved =
  (read: (value: unknown) => unknown): Rule =>
  (block, value, key) =>
    put(block, key, read(value));
const schemeRule = validOrRemoved((v) => readChoice(v, BILL_NUMBER_SCHEMES));
const scopeRule = validOrRemoved((v) => readChoice(v, BILL_NUMBER_SCOPES));
const resetRule = validOrRemoved((v) => readChoice(v, CONTINUOUS_RESETS));
const formatRule = validOrRemoved(parseBillNumberCustomFormat);

function dedupedBusinessTypes(value: unknown): string[] | undefined {
  if (!Array.isArray(value)) return undefined;
  const types = [...new Set(value.map(readTrimmed).filter((t): t is string => t !== undefined))];
  return types.length > 0 ? types : undefined;
}

const RULES: Record<string, Rule> = {
  brandName: trimmedOrRemoved,
  sidebarDisplayName: trimmedOrRemoved,
  logoUrl: (block, value) => {
    block.logoUrl = readTrimmed(value) ?? null;
  },
  sidebarBrandingEnabled: (block, value) => {
    if (value === true) delete block.sidebarBrandingEnabled;
    else if (value === false) block.sidebarBrandingEnabled = false;
  },
  opsAllowSidebarBranding: (block, value) => {
    if (value === true) block.opsAllowSidebarBranding = true;
    else if (value === false) delete block.opsAllowSidebarBranding;
  },
  businessTypes: validOrRemoved(dedupedBusinessTypes),
  customBusinessType: trimmedOrRemoved,
  invoice: (block, value) => put(block, 'invoice', mergeInvoiceBlock(block.invoice, value)),
  taxInvoice: (block, value) =>
    put(block, 'taxInvoice', mergeInvoiceBlock(isSettingsRecord(block.taxInvoice) ? block.taxInvoice : block.invoice, value)),
  retailInvoice: (block, value) => put(block, 'retailInvoice', mergeInvoiceBlock(block.retailInvoice, value)),
  paymentReminders: (block, value) =>
    put(block, 'paymentReminders', mergePaymentReminderSettings(block.paymentReminders, value)),
  costCodeTiers: validOrRemoved(normalizeCostCodeTiers),
  showCostCodeOnLabel: booleanSet,
  productPriceLabelMode: (block, value) => {
    if (value === 'mrp' || value === 'rate') block.productPriceLabelMode = value;
  },
  barcodeLabel: validOrRemoved(normalizeStoredBarcodeLabel),
  billNumberScheme: schemeRule,
  taxBillNumberScheme: schemeRule,
  retailBillNumberScheme: schemeRule,
  taxBillNumberScope: scopeRule,
  retailBillNumberScope: scopeRule,
  taxBillNumberCustomFormat: formatRule,
  retailBillNumberCustomFormat: formatRule,
  taxContinuousReset: resetRule,
  retailContinuousReset: resetRule,
  printers: (block, value) => put(block, 'printers', mergeStoredPrinters(block.printers, value)),
  defaultUpiQrLabel: validOrRemoved((v) => readTrimmed(v)?.slice(0, UPI_QR_LABEL_MAX_LENGTH)),
  largeUpiQrOnReceipt: trueOrRemoved,
  defaultInvoiceBillingView: validOrRemoved((v) => readChoice(v, ['full', 'counter'] as const)),
  billCashierCode: validOrRemoved((v) => (typeof v === 'string' ? cleanBillCashierCode(v) || undefined : undefined)),
  retailDevModeOffered: booleanSet,
  fargoCardPrintEnabled: booleanSet,
  silentThermalPrintBeta: booleanSet,
  checkout: (block, value) => {
    const rules = { ...parseStoredCheckoutRules(block.checkout), ...parseStoredCheckoutRules(value) };
    if (rules.holdBillMaxMinutes !== undefined) rules.holdBillMaxMinutes = clampHoldBillMinutes(rules.holdBillMaxMinutes);
    put(block, 'checkout', Object.keys(rules).length > 0 ? rules : undefined);
  },
  invoiceAdminPolicy: (block, value) => {
    const policy = { ...parseStoredInvoiceAdminPolicy(block.invoiceAdminPolicy), ...parseStoredInvoiceAdminPolicy(value) };
    put(block, 'invoiceAdminPolicy', Object.keys(policy).length > 0 ? policy : undefined);
  },
  staffLoginAccessByRole: validOrRemoved((v) => (isSettingsRecord(v) && Object.keys(v).length > 0 ? v : undefined)),
};

/**
 * Writes a settings page's changes into an organisation's settings and answers the new
 * settings object, with the changed shop block under "shop" and every other key untouched.
 * Only the patch's defined keys change anything; each is cleaned the way its reader expects
 * (see the rules above), and keys the shop block does not know are ignored.
 *
 * A card-machine key typed into the patch is carried in the result so it can be sent to the
 * cloud; keep the cloud's answer, not this result, as the organisation's settings.
 */
export function mergeShopOrgSettings(settings: unknown, patch: unknown): SettingsRecord {
  const block = readShopBlockForWrite(settings);
  if (isSettingsRecord(patch)) {
    for (const [key, rule] of Object.entries(RULES)) {
      const value = ownValue(patch, key);
      if (value !== undefined) rule(block, value, key);
    }
  }
  return withShopBlock(settings, block);
}
