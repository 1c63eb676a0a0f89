import { resolveProductPriceLabelMode } from './costCodes';
import { defaultHeaderTitleForKind, normalizeShopInvoiceKind } from './invoiceKind';
import { defaultInvoicePaperSize, defaultPrintMarginForPaper, type InvoicePaperSize } from './invoicePaper';
import {
  DEFAULT_INVOICE_SETTINGS,
  INVOICE_SHOW_FLAGS,
  type DiscountBasis,
  type InvoiceShowFlag,
} from './invoiceSettings';
import { parseShopOrgSettings, resolveInvoiceSettingsForKind } from './parseShopOrgSettings';
import {
  defaultPaymentTerminalConfig,
  sanitizePaymentTerminalConfig,
  type SanitizedPaymentTerminalConfig,
} from './paymentTerminal';
import { readTrimmed } from './settingsValues';
import {
  DEFAULT_PART_COLUMN_LABEL,
  parseWholesaleInvoiceSettings,
  resolveWholesaleInvoiceColumnPlan,
  shouldUseWholesaleGstLineLayout,
  type WholesaleColumnPlanEntry,
} from './wholesaleInvoice';

/** Everything a bill preview, a receipt and the counter need to lay out one kind of bill. */
export type ShopInvoiceTemplate = Record<InvoiceShowFlag, boolean> & {
  displayName: string;
  headerTitle: string;
  logoUrl: string | null;
  address: string | null;
  phone: string | null;
  email: string | null;
  gstin: string | null;
  placeOfSupplyStateCode: string | null;
  bankAccountNo: string | null;
  bankIfsc: string | null;
  bankName: string | null;
  termsText: string | null;
  footerText: string;
  billPrefix: string;
  defaultTaxRatePercent: number;
  defaultTaxIncluded: boolean;
  discountBasis: DiscountBasis;
  defaultStaffMonthlyTargetRupees: number;
  staffMonthlyTargets: Record<string, number>;
  paperSize: InvoicePaperSize;
  printMarginMm: number;
  defaultCopies: number;
  useDecimalPlaces: boolean;
  paymentTerminal: SanitizedPaymentTerminalConfig;
  wholesaleShowPartColumn: boolean;
  wholesalePartColumnLabel: string;
  wholesaleShowMrpColumn: boolean;
  wholesaleGstLineLayout: boolean;
  wholesaleItemColumns?: WholesaleColumnPlanEntry[];
  lineUnitPriceColumnLabel: 'MRP' | 'Rate';
};

const NULLABLE_TEXTS = [
  'address',
  'phone',
  'email',
  'gstin',
  'placeOfSupplyStateCode',
  'bankAccountNo',
  'bankIfsc',
  'bankName',
  'termsText',
] as const;

/**
 * The template of a kind of bill for a shop: the kind's invoice block with every gap filled
 * by the defaults, the brand, and the wholesale layout when the shop uses it.
 */
export function resolveShopInvoiceTemplate(shopName: string, settings: unknown, kind: unknown = 'TAX'): ShopInvoiceTemplate {
  const invoiceKind = normalizeShopInvoiceKind(kind);
  const shop = parseShopOrgSettings(settings);
  const block = resolveInvoiceSettingsForKind(settings, invoiceKind);
  const wholesale = parseWholesaleInvoiceSettings(settings);

  const paperSize = block.paperSize ?? wholesale.paperSize ?? defaultInvoicePaperSize(invoiceKind);
  const showFlags = Object.fromEntries(INVOICE_SHOW_FLAGS.map((flag) => [flag, block[flag] ?? true])) as Record<
    InvoiceShowFlag,
    boolean
  >;
  const texts = Object.fromEntries(NULLABLE_TEXTS.map((key) => [key, readTrimmed(block[key]) ?? null])) as Record<
    (typeof NULLABLE_TEXTS)[number],
    string | null
  >;

  const template: ShopInvoiceTemplate = {
    displayName: readTrimmed(block.displayName) ?? readTrimmed(shop.brandName) ?? shopName,
    headerTitle: readTrimmed(block.headerTitle) ?? defaultHeaderTitleForKind(invoiceKind),
    logoUrl: readTrimmed(shop.logoUrl) ?? null,
    ...texts,
    footerText: readTrimmed(block.footerText) ?? DEFAULT_INVOICE_SETTINGS.footerText,
    ...showFlags,
    billPrefix: readTrimmed(block.billPrefix)?.toUpperCase() ?? DEFAULT_INVOICE_SETTINGS.billPrefix,
    defaultTaxRatePercent: block.defaultTaxRatePercent ?? DEFAULT_INVOICE_SETTINGS.defaultTaxRatePercent,
    defaultTaxIncluded: block.defaultTaxIncluded ?? DEFAULT_INVOICE_SETTINGS.defaultTaxIncluded,
    discountBasis: block.discountBasis ?? DEFAULT_INVOICE_SETTINGS.discountBasis,
    defaultStaffMonthlyTargetRupees: block.defaultStaffMonthlyTargetRupees ?? 0,
    staffMonthlyTargets: block.staffMonthlyTargets ?? {},
    paperSize,
    printMarginMm: block.printMarginMm ?? defaultPrintMarginForPaper(paperSize),
    defaultCopies: block.defaultCopies ?? DEFAULT_INVOICE_SETTINGS.defaultCopies,
    useDecimalPlaces: block.useDecimalPlaces ?? DEFAULT_INVOICE_SETTINGS.useDecimalPlaces,
    paymentTerminal: block.paymentTerminal
      ? sanitizePaymentTerminalConfig(block.paymentTerminal)
      : sanitizePaymentTerminalConfig(defaultPaymentTerminalConfig()),
    wholesaleShowPartColumn: wholesale.showPartNumberColumn ?? true,
    wholesalePartColumnLabel: readTrimmed(wholesale.partNumberColumnLabel) ?? DEFAULT_PART_COLUMN_LABEL,
    wholesaleShowMrpColumn: wholesale.showMrpColumn ?? false,
    wholesaleGstLineLayout: shouldUseWholesaleGstLineLayout(settings),
    lineUnitPriceColumnLabel: resolveProductPriceLabelMode(settings) === 'mrp' ? 'MRP' : 'Rate',
  };
  const columns = resolveWholesaleInvoiceColumnPlan(settings);
  if (columns) template.wholesaleItemColumns = columns;
  return template;
}
