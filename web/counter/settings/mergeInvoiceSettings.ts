import { parseInvoicePaperSize } from './invoicePaper';
import {
  DEFAULT_INVOICE_SETTINGS,
  DISCOUNT_BASES,
  GST_REGISTRATION_TYPES,
  INVOICE_SHOW_FLAGS,
  INVOICE_TEXT_FIELDS,
  parseStoredInvoiceBlock,
  type StoredShopInvoiceSettings,
} from './invoiceSettings';
import { mergePaymentTerminalConfig } from './paymentTerminal';
import { cleanStoreCode } from './billNumberSettings';
import { isSettingsRecord, ownValue, readChoice, readFiniteNumber } from './settingsValues';

const NUMBER_FIELDS = ['defaultTaxRatePercent', 'defaultStaffMonthlyTargetRupees', 'printMarginMm', 'defaultCopies'] as const;
const BOOLEAN_FIELDS = [...INVOICE_SHOW_FLAGS, 'eInvoiceEligible', 'defaultTaxIncluded', 'useDecimalPlaces'] as const;

type Block = Record<string, unknown>;

function mergeText(block: Block, key: (typeof INVOICE_TEXT_FIELDS)[number], value: string): void {
  const trimmed = value.trim();
  if (key === 'billPrefix') block[key] = trimmed === '' ? DEFAULT_INVOICE_SETTINGS.billPrefix : trimmed.toUpperCase();
  else if (key === 'storeCode') {
    const code = cleanStoreCode(trimmed);
    if (code === '') delete block[key];
    else block[key] = code;
  } else if (trimmed === '') delete block[key];
  else block[key] = trimmed;
}

/**
 * Applies a settings form's changes to one stored invoice block. Texts are trimmed (an
 * empty text clears its field; the bill prefix falls back to "INV"; the store code keeps
 * only up to four letters and digits), choices outside their lists are ignored, a field
 * set to null is cleared, and the card machine is merged so that a masked key keeps the
 * stored one. Undefined when the block ends empty.
 */
export function mergeInvoiceBlock(current: unknown, patch: unknown): StoredShopInvoiceSettings | undefined {
  const block: Block = { ...parseStoredInvoiceBlock(current) };
  if (isSettingsRecord(patch)) {
    for (const key of INVOICE_TEXT_FIELDS) {
      const value = ownValue(patch, key);
      if (value === null) delete block[key];
      else if (typeof value === 'string') mergeText(block, key, value);
    }
    for (const key of BOOLEAN_FIELDS) {
      const value = ownValue(patch, key);
      if (value === null) delete block[key];
      else if (typeof value === 'boolean') block[key] = value;
    }
    for (const key of NUMBER_FIELDS) {
      const value = ownValue(patch, key);
      if (value === null) delete block[key];
      else if (readFiniteNumber(value) !== undefined) block[key] = value;
    }
    const choices = {
      gstRegistrationType: (v: unknown) => readChoice(v, GST_REGISTRATION_TYPES),
      discountBasis: (v: unknown) => readChoice(v, DISCOUNT_BASES),
      paperSize: parseInvoicePaperSize,
    };
    for (const [key, read] of Object.entries(choices)) {
      const value = ownValue(patch, key);
      if (value === null) delete block[key];
      else if (read(value) !== undefined) block[key] = value;
    }
    const targets = ownValue(patch, 'staffMonthlyTargets');
    if (targets === null) delete block.staffMonthlyTargets;
    else if (isSettingsRecord(targets)) block.staffMonthlyTargets = targets;

    const terminal = ownValue(patch, 'paymentTerminal');
    if (isSettingsRecord(terminal)) block.paymentTerminal = mergePaymentTerminalConfig(block.paymentTerminal, terminal);
    else if (terminal === null) delete block.paymentTerminal;
  }
  const merged = parseStoredInvoiceBlock(block);
  return Object.keys(merged).length > 0 ? merged : undefined;
}
