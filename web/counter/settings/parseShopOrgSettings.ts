import {
  BILL_NUMBER_SCHEMES,
  BILL_NUMBER_SCOPES,
  CONTINUOUS_RESETS,
  parseBillNumberCustomFormat,
  type BillNumberScheme,
  type BillNumberScope,
  type ContinuousReset,
} from './billNumberSettings';
import { parseStoredCheckoutRules, type ShopCheckoutSettings } from './checkoutSettings';
import { normalizeCostCodeTiers, type CostCodeTiers, type ProductPriceLabelMode } from './costCodes';
import { parseStoredInvoiceAdminPolicy, type InvoiceAdminPolicy } from './invoiceAdminPolicy';
import { normalizeShopInvoiceKind } from './invoiceKind';
import { hasInvoiceFields, parseInvoiceBlock, type ShopInvoiceSettings } from './invoiceSettings';
import { parsePaymentReminderSettings, type PaymentReminderSettings } from './paymentReminders';
import { findShopSettingsBlock } from './shopSettingsBlock';
import {
  assignDefined,
  isSettingsRecord,
  ownValue,
  readBoolean,
  readChoice,
  readFiniteNumber,
  readString,
  readTrimmed,
  type SettingsRecord,
} from './settingsValues';

export type DefaultInvoiceBillingView = 'full' | 'counter';

/**
 * The shop block of an organisation's settings, normalised. Every field is optional; a stored
 * value of the wrong type is left out so the reader's default applies. The card machine's
 * keys never appear here: the invoice blocks carry only whether a key is stored.
 *
 * `printers` and `barcodeLabel` are carried as stored objects; the printer configuration and
 * the label settings read them with their own parsers.
 */
export interface ShopOrgSettings {
  brandName?: string;
  logoUrl?: string | null;
  sidebarDisplayName?: string;
  sidebarBrandingEnabled?: boolean;
  opsAllowSidebarBranding?: true;
  nextBillSeq?: number;
  businessTypes?: string[];
  customBusinessType?: string;
  invoice?: ShopInvoiceSettings;
  taxInvoice?: ShopInvoiceSettings;
  retailInvoice?: ShopInvoiceSettings;
  costCodeTiers?: CostCodeTiers;
  showCostCodeOnLabel?: boolean;
  productPriceLabelMode?: ProductPriceLabelMode;
  barcodeLabel?: SettingsRecord;
  retailDevModeOffered?: boolean;
  fargoCardPrintEnabled?: boolean;
  silentThermalPrintBeta?: boolean;
  billNumberScheme?: BillNumberScheme;
  taxBillNumberScheme?: BillNumberScheme;
  retailBillNumberScheme?: BillNumberScheme;
  taxBillNumberScope?: BillNumberScope;
  retailBillNumberScope?: BillNumberScope;
  taxBillNumberCustomFormat?: string;
  retailBillNumberCustomFormat?: string;
  taxContinuousReset?: ContinuousReset;
  retailContinuousReset?: ContinuousReset;
  paymentReminders?: PaymentReminderSettings;
  printers?: SettingsRecord;
  defaultUpiQrLabel?: string;
  largeUpiQrOnReceipt?: true;
  defaultInvoiceBillingView?: DefaultInvoiceBillingView;
  billCashierCode?: string;
  webHubLocalFirstSales?: boolean;
  checkout?: Partial<ShopCheckoutSettings>;
  invoiceAdminPolicy?: Partial<InvoiceAdminPolicy>;
  staffLoginAccessByRole?: SettingsRecord;
}

function readBusinessTypes(value: unknown): string[] | undefined {
  if (!Array.isArray(value)) return undefined;
  return value.map(readTrimmed).filter((type): type is string => type !== undefined);
}

function readObject(value: unknown): SettingsRecord | undefined {
  return isSettingsRecord(value) ? value : undefined;
}

function readInvoiceBlockIfAny(value: unknown): ShopInvoiceSettings | undefined {
  const block = parseInvoiceBlock(value);
  return hasInvoiceFields(block) ? block : undefined;
}

/** Reads the shop settings of an organisation's settings object (see `findShopSettingsBlock`). */
export function parseShopOrgSettings(settings: unknown): ShopOrgSettings {
  const block = findShopSettingsBlock(settings);
  const field = (key: string): unknown => ownValue(block, key);

  const invoice = readInvoiceBlockIfAny(field('invoice'));
  const taxValue = field('taxInvoice');
  const parsed: ShopOrgSettings = {};
  const logoValue = field('logoUrl');
  assignDefined(parsed, {
    brandName: readString(field('brandName')),
    logoUrl: logoValue === undefined ? undefined : (readString(logoValue) ?? null),
    sidebarDisplayName: readString(field('sidebarDisplayName')),
    sidebarBrandingEnabled: readBoolean(field('sidebarBrandingEnabled')),
    opsAllowSidebarBranding: field('opsAllowSidebarBranding') === true ? true : undefined,
    nextBillSeq: readFiniteNumber(field('nextBillSeq')),
    businessTypes: readBusinessTypes(field('businessTypes')),
    customBusinessType: readTrimmed(field('customBusinessType')),
    invoice,
    taxInvoice: isSettingsRecord(taxValue) ? parseInvoiceBlock(taxValue) : invoice,
    retailInvoice: isSettingsRecord(field('retailInvoice')) ? parseInvoiceBlock(field('retailInvoice')) : undefined,
    costCodeTiers: normalizeCostCodeTiers(field('costCodeTiers')),
    showCostCodeOnLabel: readBoolean(field('showCostCodeOnLabel')),
    productPriceLabelMode: readChoice(field('productPriceLabelMode'), ['mrp', 'rate'] as const),
    barcodeLabel: readObject(field('barcodeLabel')),
    retailDevModeOffered: readBoolean(field('retailDevModeOffered')),
    fargoCardPrintEnabled: readBoolean(field('fargoCardPrintEnabled')),
    silentThermalPrintBeta: readBoolean(field('silentThermalPrintBeta')),
    billNumberScheme: readChoice(field('billNumberScheme'), BILL_NUMBER_SCHEMES),
    taxBillNumberScheme: readChoice(field('taxBillNumberScheme'), BILL_NUMBER_SCHEMES),
    retailBillNumberScheme: readChoice(field('retailBillNumberScheme'), BILL_NUMBER_SCHEMES),
    taxBillNumberScope: readChoice(field('taxBillNumberScope'), BILL_NUMBER_SCOPES),
    retailBillNumberScope: readChoice(field('retailBillNumberScope'), BILL_NUMBER_SCOPES),
    taxBillNumberCustomFormat: parseBillNumberCustomFormat(field('taxBillNumberCustomFormat')),
    retailBillNumberCustomFormat: parseBillNumberCustomFormat(field('retailBillNumberCustomFormat')),
    taxContinuousReset: readChoice(field('taxContinuousReset'), CONTINUOUS_RESETS),
    retailContinuousReset: readChoice(field('retailContinuousReset'), CONTINUOUS_RESETS),
    paymentReminders: parsePaymentReminderSettings(field('paymentReminders')),
    printers: readObject(field('printers')),
    defaultUpiQrLabel: readTrimmed(field('defaultUpiQrLabel')),
    largeUpiQrOnReceipt: field('largeUpiQrOnReceipt') === true ? true : undefined,
    defaultInvoiceBillingView: readChoice(field('defaultInvoiceBillingView'), ['full', 'counter'] as const),
    billCashierCode: readTrimmed(field('billCashierCode')),
    webHubLocalFirstSales: readBoolean(field('webHubLocalFirstSales')),
    checkout: parseStoredCheckoutRules(field('checkout')),
    invoiceAdminPolicy: parseStoredInvoiceAdminPolicy(field('invoiceAdminPolicy')),
    staffLoginAccessByRole: readObject(field('staffLoginAccessByRole')),
  });
  return parsed;
}

/** The plain "invoice" block of the shop settings. */
export function parseShopInvoiceSettings(settings: unknown): ShopInvoiceSettings {
  return parseShopOrgSettings(settings).invoice ?? {};
}

/**
 * The invoice block that applies to a kind of bill: the plain block overlaid by the retail
 * block for retail bills, by the tax block (else the plain block again) for tax invoices.
 */
export function resolveInvoiceSettingsForKind(settings: unknown, kind: unknown): ShopInvoiceSettings {
  const shop = parseShopOrgSettings(settings);
  const overlay = normalizeShopInvoiceKind(kind) === 'RETAIL' ? shop.retailInvoice : (shop.taxInvoice ?? shop.invoice);
  return { ...shop.invoice, ...overlay };
}
