import { MoneyDecimal, paiseToRupeeText, parseDecimalText, rupeesToPaise } from '@/foundation/money';
import { computePurchaseLineAmounts } from '@/foundation/tax';
import type { PaymentIntentValue } from './purchaseTerms';
import type { PurchaseRequestLine } from './shopPurchase';

/** One line as the form holds it: texts as typed. */
export interface FormLine {
  key: string;
  inventoryItemId: string | null;
  productName: string;
  size: string;
  hsnSac: string;
  costCodeLetter: string;
  quantity: string;
  rateRupees: string;
  gstRatePercent: string;
  sellRupees: string;
}

export interface FormTotals {
  subtotalPaise: bigint;
  lineGstPaise: bigint;
  grandPaise: bigint;
}

const readNumber = (text: string): number | null => {
  const value = parseDecimalText(text.replace(/,/g, ''));
  return value === null ? null : value.toNumber();
};

/** Valid lines: a name, a quantity above 0 and a rate of at least 0. */
export function isValidLine(line: FormLine): boolean {
  const quantity = readNumber(line.quantity);
  const rate = readNumber(line.rateRupees);
  return line.productName.trim() !== '' && quantity !== null && quantity > 0 && rate !== null && rate >= 0;
}

function figures(line: FormLine, inclusive: boolean) {
  return { quantity: line.quantity, rateRupees: line.rateRupees, gstRatePercent: line.gstRatePercent || null, taxInclusive: inclusive };
}

/** "Taxable subtotal", "Line GST (computed)" and "Grand total" (never below 0). */
export function formTotals(lines: readonly FormLine[], inclusive: boolean, discount: string, totalGst: string, freight: string): FormTotals {
  let subtotalPaise = 0n;
  let lineGstPaise = 0n;
  for (const line of lines) {
    if (readNumber(line.quantity) !== null && readNumber(line.rateRupees) !== null) subtotalPaise += computePurchaseLineAmounts(figures(line, inclusive)).lineTotalPaise;
    const quantity = readNumber(line.quantity);
    if (line.productName.trim() !== '' && quantity !== null && quantity > 0) lineGstPaise += computePurchaseLineAmounts(figures(line, inclusive)).taxPaise;
  }
  const grand = subtotalPaise - rupeesToPaise(discount || '0') + rupeesToPaise(totalGst || '0') + rupeesToPaise(freight || '0');
  return { subtotalPaise, lineGstPaise, grandPaise: grand > 0n ? grand : 0n };
}

export function lineAmountText(line: FormLine, inclusive: boolean): string {
  return paiseToRupeeText(computePurchaseLineAmounts(figures(line, inclusive)).lineTotalPaise);
}

/** The request's lines: the valid ones, each with how it updates inventory. */
export function requestLines(lines: readonly FormLine[], inclusive: boolean): PurchaseRequestLine[] {
  return lines.filter(isValidLine).map((line) => {
    const rate = readNumber(line.gstRatePercent);
    return {
      inventoryItemId: line.inventoryItemId,
      productName: line.productName.trim(),
      quantity: readNumber(line.quantity) ?? 0,
      rateRupees: readNumber(line.rateRupees) ?? 0,
      sellRupees: readNumber(line.sellRupees),
      gstRatePercent: rate !== null && rate > 0 ? rate : null,
      hsnSac: line.hsnSac.trim() || null,
      costCodeLetter: line.costCodeLetter.trim().toUpperCase() || null,
      size: line.size.trim() || null,
      taxInclusive: inclusive,
      resolveAction: line.inventoryItemId ? 'link_existing' : 'create_product',
      productId: null,
    };
  });
}

/** What "Paid now" sends: nothing on credit, everything when paid in full (at the moment of sending). */
export function paidRupeesFor(intent: PaymentIntentValue, typed: string, grandPaise: bigint): string {
  if (intent === 'credit') return '0';
  if (intent === 'full') return paiseToRupeeText(grandPaise);
  return typed || '0';
}

/**
 * The first check of "Add line" that fails, or null: a quantity above 0, a cost of at least 0,
 * a product picked or named.
 */
export function addLineProblem(line: Pick<FormLine, 'quantity' | 'rateRupees' | 'productName' | 'inventoryItemId'>): string | null {
  const quantity = readNumber(line.quantity);
  if (quantity === null || !(quantity > 0)) return 'Enter a valid quantity';
  const rate = readNumber(line.rateRupees);
  if (rate === null || rate < 0) return 'Enter a valid cost';
  if (!line.inventoryItemId && line.productName.trim() === '') return 'Search a product or enter a new product name';
  return null;
}

/** A picked stock variant that already has a line adds its quantity there; typed figures replace the line's, blank ones keep them. */
export function mergeLine(lines: readonly FormLine[], next: FormLine): FormLine[] {
  const index = next.inventoryItemId ? lines.findIndex((line) => line.inventoryItemId === next.inventoryItemId) : -1;
  if (index < 0) return [...lines, next];
  return lines.map((line, i) => {
    if (i !== index) return line;
    const quantity = new MoneyDecimal(line.quantity || '0').plus(next.quantity || '0').toString();
    const keep = (typed: string, old: string) => (typed.trim() === '' ? old : typed);
    return { ...line, quantity, rateRupees: keep(next.rateRupees, line.rateRupees), sellRupees: keep(next.sellRupees, line.sellRupees), hsnSac: keep(next.hsnSac, line.hsnSac), costCodeLetter: keep(next.costCodeLetter, line.costCodeLetter) };
  });
}
