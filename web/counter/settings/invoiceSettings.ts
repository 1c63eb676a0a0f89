import { parseInvoicePaperSize, type InvoicePaperSize } from './invoicePaper';
import {
  parsePaymentTerminalConfig,
  sanitizePaymentTerminalConfig,
  type PaymentTerminalConfig,
  type SanitizedPaymentTerminalConfig,
} from './paymentTerminal';
import {
  isSettingsRecord,
  ownValue,
  readBoolean,
  readChoice,
  readFiniteNumber,
  readNonNegativeNumber,
  readRoundedInRange,
  readString,
  type SettingsRecord,
} from './settingsValues';

export const INVOICE_TEXT_FIELDS = [
  'headerTitle',
  'displayName',
  'address',
  'phone',
  'email',
  'gstin',
  'legalName',
  'placeOfSupplyStateCode',
  'bankAccountNo',
  'bankIfsc',
  'bankName',
  'footerText',
  'termsText',
  'storeCode',
  'billPrefix',
] as const;
export type InvoiceTextField = (typeof INVOICE_TEXT_FIELDS)[number];

export const INVOICE_SHOW_FLAGS = [
  'showLogo',
  'showBarcode',
  'showCashier',
  'showSalesStaff',
  'showCustomerPhone',
  'showCustomerGstin',
  'showPaymentMethod',
  'showSubtotal',
  'showLineSize',
] as const;
export type InvoiceShowFlag = (typeof INVOICE_SHOW_FLAGS)[number];

export const GST_REGISTRATION_TYPES = ['regular', 'composition', 'unregistered'] as const;
export type GstRegistrationType = (typeof GST_REGISTRATION_TYPES)[number];

export const DISCOUNT_BASES = ['subtotal', 'total'] as const;
export type DiscountBasis = (typeof DISCOUNT_BASES)[number];

export const MAX_DEFAULT_COPIES = 5;

/**
 * One invoice block of the shop settings ("invoice", "taxInvoice" or "retailInvoice").
 * Every field is optional: an absent field takes the template's default.
 */
export type ShopInvoiceSettings<Terminal = SanitizedPaymentTerminalConfig> = Partial<
  Record<InvoiceTextField, string> & Record<InvoiceShowFlag, boolean>
> & {
  gstRegistrationType?: GstRegistrationType;
  eInvoiceEligible?: boolean;
  defaultTaxRatePercent?: number;
  defaultTaxIncluded?: boolean;
  discountBasis?: DiscountBasis;
  defaultStaffMonthlyTargetRupees?: number;
  staffMonthlyTargets?: Record<string, number>;
  paperSize?: InvoicePaperSize;
  printMarginMm?: number;
  defaultCopies?: number;
  useDecimalPlaces?: boolean;
  paymentTerminal?: Terminal;
};

/** An invoice block as the cloud keeps it, card-machine keys included. */
export type StoredShopInvoiceSettings = ShopInvoiceSettings<PaymentTerminalConfig>;

export const DEFAULT_INVOICE_SETTINGS = {
  headerTitle: 'Tax Invoice',
  footerText: 'Thank you for your purchase',
  showLogo: true,
  showBarcode: true,
  showCashier: true,
  showSalesStaff: true,
  showCustomerPhone: true,
  showCustomerGstin: true,
  showPaymentMethod: true,
  showSubtotal: true,
  showLineSize: true,
  billPrefix: 'INV',
  defaultTaxRatePercent: 0,
  defaultTaxIncluded: false,
  discountBasis: 'subtotal',
  paperSize: 'A4',
  printMarginMm: 10,
  defaultCopies: 1,
  useDecimalPlaces: true,
} as const satisfies ShopInvoiceSettings;

function readStaffTargets(value: unknown): Record<string, number> | undefined {
  if (!isSettingsRecord(value)) return undefined;
  const targets: Record<string, number> = {};
  for (const [staffId, rupees] of Object.entries(value)) {
    const amount = readFiniteNumber(rupees);
    if (amount !== undefined) targets[staffId] = amount;
  }
  return targets;
}

function readBlockFields(value: SettingsRecord): ShopInvoiceSettings<never> {
  const block: ShopInvoiceSettings<never> = {};
  const field = (key: string): unknown => ownValue(value, key);
  for (const key of INVOICE_TEXT_FIELDS) {
    const text = readString(field(key));
    if (text !== undefined) block[key] = text;
  }
  for (const key of INVOICE_SHOW_FLAGS) {
    const flag = readBoolean(field(key));
    if (flag !== undefined) block[key] = flag;
  }
  const read = {
    gstRegistrationType: readChoice(field('gstRegistrationType'), GST_REGISTRATION_TYPES),
    eInvoiceEligible: readBoolean(field('eInvoiceEligible')),
    defaultTaxRatePercent: readFiniteNumber(field('defaultTaxRatePercent')),
    defaultTaxIncluded: readBoolean(field('defaultTaxIncluded')),
    discountBasis: readChoice(field('discountBasis'), DISCOUNT_BASES),
    defaultStaffMonthlyTargetRupees: readFiniteNumber(field('defaultStaffMonthlyTargetRupees')),
    staffMonthlyTargets: readStaffTargets(field('staffMonthlyTargets')),
    paperSize: parseInvoicePaperSize(field('paperSize')),
    printMarginMm: readNonNegativeNumber(field('printMarginMm')),
    defaultCopies: readRoundedInRange(field('defaultCopies'), 1, MAX_DEFAULT_COPIES),
    useDecimalPlaces: readBoolean(field('useDecimalPlaces')),
  };
  for (const [key, v] of Object.entries(read)) {
    if (v !== undefined) (block as Record<string, unknown>)[key] = v;
  }
  return block;
}

/**
 * Reads a stored invoice block, keeping the card machine's keys. Only code that writes the
 * settings back may hold this form; pages read `parseInvoiceBlock`.
 */
export function parseStoredInvoiceBlock(value: unknown): StoredShopInvoiceSettings {
  if (!isSettingsRecord(value)) return {};
  const block: StoredShopInvoiceSettings = readBlockFields(value);
  const terminal = ownValue(value, 'paymentTerminal');
  if (isSettingsRecord(terminal)) block.paymentTerminal = parsePaymentTerminalConfig(terminal);
  return block;
}

/** Reads an invoice block for a page: the card machine's keys are left out, their flags kept. */
export function parseInvoiceBlock(value: unknown): ShopInvoiceSettings {
  if (!isSettingsRecord(value)) return {};
  const block: ShopInvoiceSettings = readBlockFields(value);
  const terminal = ownValue(value, 'paymentTerminal');
  if (isSettingsRecord(terminal)) block.paymentTerminal = sanitizePaymentTerminalConfig(terminal);
  return block;
}

export function hasInvoiceFields(block: object): boolean {
  return Object.keys(block).length > 0;
}
