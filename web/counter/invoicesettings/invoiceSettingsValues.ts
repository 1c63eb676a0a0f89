/**
 * The invoice settings page's edited values: read from the organisation's settings for one kind
 * of bill, and turned back into the two requests of the owner's save (the checkout rules and
 * the kind's settings). Kept apart from the page so both directions can be tested as data.
 */
import { normalizeGstin } from '@/foundation/fields';
import { formatBillNumberForScheme, billPeriodKey, DEFAULT_CUSTOM_BILL_FORMAT } from '@/local-first';
import {
  cleanBillCashierCode,
  defaultLabelForWholesaleColumnSource,
  defaultPrintMarginForPaper,
  INVOICE_SHOW_FLAGS,
  MAX_DEFAULT_COPIES,
  parseShopOrgSettings,
  resolveInvoiceAdminPolicy,
  resolveInvoiceSettingsForKind,
  resolveShopCheckoutSettings,
  resolveShopInvoiceTemplate,
  wholesaleColumnDefsForEditing,
  type BooleanCheckoutRule,
  type DefaultInvoiceBillingView,
  type DiscountBasis,
  type GstRegistrationType,
  type InvoiceAdminPolicy,
  type InvoicePaperSize,
  type InvoiceShowFlag,
  type SanitizedPaymentTerminalConfig,
  type ShopCheckoutSettings,
  type ShopInvoiceKind,
  type TerminalEnvironment,
  type TerminalProviderId,
  type WholesaleInvoiceColumn,
} from '../settings';
import { holdMinutesForSave, numberingChoiceOf, storedNumbering, terminalKeyForSave, type NumberingChoice } from './invoiceSettingsForm';

/** The text fields of the "Shop details" and "Receipt layout" tabs, as typed. */
export const EDITED_TEXT_FIELDS = [
  'displayName',
  'headerTitle',
  'address',
  'phone',
  'email',
  'gstin',
  'legalName',
  'placeOfSupplyStateCode',
  'footerText',
  'termsText',
  'bankAccountNo',
  'bankIfsc',
  'bankName',
  'storeCode',
] as const;
export type EditedTextField = (typeof EDITED_TEXT_FIELDS)[number];

export interface TerminalValues {
  provider: TerminalProviderId;
  enabled: boolean;
  /** No form shows it; it is carried so that a save sends back what is stored. */
  autoCollect: boolean;
  environment: TerminalEnvironment;
  mid: string;
  clientId: string;
  terminalId: string;
  storeId: string;
  bridgeUrl: string;
  /** Typed keys only; a stored key is never read into the form. */
  merchantKey: string;
  bridgeApiKey: string;
}

export interface InvoiceFormValues {
  texts: Record<EditedTextField, string>;
  show: Record<InvoiceShowFlag, boolean>;
  registration: GstRegistrationType;
  eInvoiceEligible: boolean;
  taxRate: string;
  taxIncluded: boolean;
  discountBasis: DiscountBasis;
  staffTarget: string;
  paperSize: InvoicePaperSize;
  margin: string;
  copies: string;
  decimals: boolean;
  numbering: NumberingChoice;
  scope: 'global' | 'per_branch';
  customFormat: string;
  cashierCode: string;
  qrLabel: string;
  largeQr: boolean;
  billingView: DefaultInvoiceBillingView;
  adminPolicy: InvoiceAdminPolicy;
  holdMinutes: string;
  checkout: Record<BooleanCheckoutRule, boolean>;
  terminal: TerminalValues;
  /** The wholesale GST invoice's line columns, in order. */
  wholesaleColumns: WholesaleInvoiceColumn[];
}

const DEFAULT_QR_LABEL = 'Pay via this';

function kindKey(kind: ShopInvoiceKind, suffix: string): string {
  return `${kind === 'RETAIL' ? 'retail' : 'tax'}${suffix}`;
}

/** The card machine's fields as a form edits them: every text present, no key read back. */
export function terminalValuesOf(config: SanitizedPaymentTerminalConfig): TerminalValues {
  return {
    provider: config.provider,
    enabled: config.enabled,
    autoCollect: config.autoCollect,
    environment: config.environment,
    mid: config.mid ?? '',
    clientId: config.clientId ?? '',
    terminalId: config.terminalId ?? '',
    storeId: config.storeId ?? '',
    bridgeUrl: config.bridgeUrl ?? '',
    merchantKey: '',
    bridgeApiKey: '',
  };
}

/** Every field of the page for one kind, from the kind's block over the defaults. */
export function invoiceFormValuesOf(settings: unknown, kind: ShopInvoiceKind, orgName = ''): InvoiceFormValues {
  const shop = parseShopOrgSettings(settings);
  const block = resolveInvoiceSettingsForKind(settings, kind);
  const template = resolveShopInvoiceTemplate(orgName, settings, kind);
  const raw = (settings as { shop?: Record<string, unknown> } | null)?.shop ?? {};
  const { holdBillMaxMinutes, ...checkout } = resolveShopCheckoutSettings(settings);
  const texts = Object.fromEntries(EDITED_TEXT_FIELDS.map((key) => [key, block[key] ?? ''])) as Record<EditedTextField, string>;
  texts.headerTitle = block.headerTitle ?? template.headerTitle;
  texts.footerText = block.footerText ?? template.footerText;
  texts.storeCode = block.storeCode ?? block.billPrefix ?? '';
  const scope = raw[kindKey(kind, 'BillNumberScope')];
  return {
    texts,
    show: Object.fromEntries(INVOICE_SHOW_FLAGS.map((flag) => [flag, template[flag]])) as Record<InvoiceShowFlag, boolean>,
    registration: block.gstRegistrationType ?? (block.gstin ? 'regular' : 'unregistered'),
    eInvoiceEligible: block.eInvoiceEligible ?? false,
    taxRate: String(template.defaultTaxRatePercent),
    taxIncluded: kind === 'TAX' && template.defaultTaxIncluded,
    discountBasis: template.discountBasis,
    staffTarget: template.defaultStaffMonthlyTargetRupees ? String(template.defaultStaffMonthlyTargetRupees) : '',
    paperSize: template.paperSize,
    margin: String(template.printMarginMm),
    copies: String(template.defaultCopies),
    decimals: template.useDecimalPlaces,
    numbering: numberingChoiceOf(raw[kindKey(kind, 'BillNumberScheme')] ?? shop.billNumberScheme, raw[kindKey(kind, 'ContinuousReset')]),
    scope: scope === 'global' ? 'global' : 'per_branch',
    customFormat:
      (kind === 'RETAIL' ? shop.retailBillNumberCustomFormat : shop.taxBillNumberCustomFormat) ?? DEFAULT_CUSTOM_BILL_FORMAT,
    cashierCode: shop.billCashierCode ?? '',
    qrLabel: shop.defaultUpiQrLabel ?? DEFAULT_QR_LABEL,
    largeQr: shop.largeUpiQrOnReceipt === true,
    billingView: shop.defaultInvoiceBillingView ?? 'full',
    adminPolicy: resolveInvoiceAdminPolicy(settings),
    holdMinutes: String(holdBillMaxMinutes),
    checkout,
    terminal: terminalValuesOf(template.paymentTerminal),
    wholesaleColumns: wholesaleColumnDefsForEditing(settings),
  };
}

/** The checkout PATCH: all twelve rules, the dependent ones only with the rule they need. */
export function checkoutPatchBody(values: InvoiceFormValues): ShopCheckoutSettings {
  const rules = values.checkout;
  return {
    ...rules,
    holdBillMaxMinutes: holdMinutesForSave(values.holdMinutes),
    requireCustomerAddress: rules.collectCustomerAddress && rules.requireCustomerAddress,
    allowGoodwillExchangeOnTaxInvoices: rules.allowGoodwillExchange && rules.allowGoodwillExchangeOnTaxInvoices,
  };
}

function numberOr(text: string, fallback: number): number {
  const value = Number(text.trim());
  return text.trim() !== '' && Number.isFinite(value) ? value : fallback;
}

/** The copies as saved: whole, 1 to 5. */
export function copiesForSave(text: string): number {
  return Math.min(MAX_DEFAULT_COPIES, Math.max(1, Math.round(numberOr(text, 1))));
}

export interface TerminalKeysStored {
  hasMerchantKey: boolean;
  hasBridgeApiKey: boolean;
}

/**
 * The card machine as saved, by the settings page and the staff form alike. Every field goes
 * back, so the cloud's merge (which keeps what a change leaves out) neither keeps a text the
 * user emptied (sent as null) nor loses what no form shows (`autoCollect`). Each key is the
 * newly typed one, else the mask when one is stored, so the cloud keeps it.
 */
export function terminalForSave(values: TerminalValues, stored: TerminalKeysStored): Record<string, unknown> {
  const text = (value: string) => value.trim() || null;
  const merchantKey = terminalKeyForSave(values.merchantKey, stored.hasMerchantKey);
  const bridgeApiKey = terminalKeyForSave(values.bridgeApiKey, stored.hasBridgeApiKey);
  return {
    provider: values.provider,
    // Only a real machine can be on.
    enabled: values.provider !== 'none' && values.enabled,
    autoCollect: values.autoCollect,
    environment: values.environment,
    mid: text(values.mid),
    clientId: text(values.clientId),
    terminalId: text(values.terminalId),
    storeId: text(values.storeId),
    bridgeUrl: text(values.bridgeUrl),
    ...(merchantKey ? { merchantKey } : {}),
    ...(bridgeApiKey ? { bridgeApiKey } : {}),
  };
}

/** The invoice block of the settings PATCH: texts trimmed (empty ones left out), numbers read. */
export function invoiceBlockForSave(values: InvoiceFormValues, kind: ShopInvoiceKind, stored: TerminalKeysStored) {
  const block: Record<string, unknown> = {};
  for (const key of EDITED_TEXT_FIELDS) {
    let text = values.texts[key].trim();
    if (key === 'gstin') text = normalizeGstin(text);
    if (key === 'email') text = text.toLowerCase();
    if (key === 'bankIfsc' || key === 'storeCode') text = text.toUpperCase();
    if (text !== '') block[key] = text;
  }
  Object.assign(block, values.show);
  block.gstRegistrationType = values.registration;
  block.eInvoiceEligible = values.eInvoiceEligible;
  block.defaultTaxRatePercent = numberOr(values.taxRate, 0);
  block.defaultTaxIncluded = kind === 'TAX' && values.taxIncluded;
  block.discountBasis = values.discountBasis;
  block.defaultStaffMonthlyTargetRupees = Math.max(0, numberOr(values.staffTarget, 0));
  block.paperSize = values.paperSize;
  block.printMarginMm = Math.max(0, numberOr(values.margin, defaultPrintMarginForPaper(values.paperSize)));
  block.defaultCopies = copiesForSave(values.copies);
  block.useDecimalPlaces = values.decimals;
  block.paymentTerminal = terminalForSave(values.terminal, stored);
  return block;
}

/** The whole settings PATCH of the owner's save. */
export function settingsPatchBody(values: InvoiceFormValues, kind: ShopInvoiceKind, stored: TerminalKeysStored, printers?: unknown) {
  const cashierCode = cleanBillCashierCode(values.cashierCode.trim());
  return {
    invoice: invoiceBlockForSave(values, kind, stored),
    ...storedNumbering(values.numbering),
    billNumberCustomFormat: values.customFormat.trim(),
    billNumberScope: values.scope,
    ...(printers !== undefined ? { printers } : {}),
    defaultUpiQrLabel: values.qrLabel.trim() || DEFAULT_QR_LABEL,
    largeUpiQrOnReceipt: values.largeQr,
    defaultInvoiceBillingView: values.billingView,
    ...(cashierCode ? { billCashierCode: cashierCode } : {}),
    invoiceAdminPolicy: values.adminPolicy,
  };
}

/** A custom format's problem, or null: it must hold the sequence. */
export function customFormatProblem(format: string): string | null {
  return /\{SEQ6?\}/i.test(format) ? null : 'Custom format must include {SEQ} or {SEQ6}';
}

/** The live "Preview:" of the edited numbering, for the coming sequence number. */
export function numberingPreview(values: InvoiceFormValues, sequence: number, date: Date = new Date()): string {
  const { billNumberScheme, continuousReset } = storedNumbering(values.numbering);
  const format = values.customFormat.trim() || DEFAULT_CUSTOM_BILL_FORMAT;
  return formatBillNumberForScheme({
    scheme: billNumberScheme,
    customFormat: format,
    storeCode: values.texts.storeCode,
    cashierCode: values.cashierCode,
    periodKey: billPeriodKey(billNumberScheme, format, date, continuousReset),
    sequence: Math.max(1, sequence),
    date,
  });
}

/** The wholesale columns as sent: labels trimmed (empty ones take the source's default). */
export function wholesaleColumnsForSave(columns: readonly WholesaleInvoiceColumn[]): WholesaleInvoiceColumn[] {
  return columns.map((c) => ({ id: c.id, label: c.label.trim() || defaultLabelForWholesaleColumnSource(c.source), source: c.source ?? 'manual', enabled: c.enabled !== false }));
}
