import { addRupees, isAmountPresent, maxAmount, multiplyRupees, round2, subtractAmount, subtractRupees, sumAmounts, sumRupees } from '@/foundation/money';
import { MEMBERSHIP_UPSELL_LINE_ID } from '@/customers/membership';
import { catalogNumberOrZero } from '@/inventory/pricing';
import { isExchangeInCartLine, type CartLineKindFields } from './cartLineKinds';
import { lineGrossRupees, type GrossLine } from './linesGross';
import type { BillPricingLine, InvoicePricing, PricedBillLine } from './pricingTypes';

/** Σ (gross − catalogue discount) over the lines that take bill discounts: the base of a percent store discount. */
export function discountableAfterCatalogRupees(lines: readonly BillPricingLine[]): number {
  const taking = lines.filter((line) => line.skipBillDiscounts !== true);
  const grosses = taking.map((line) => multiplyRupees(catalogNumberOrZero(line.qty), catalogNumberOrZero(line.priceRupees)));
  const cuts = taking.map((line, i) => Math.min(grosses[i] ?? 0, Math.max(0, catalogNumberOrZero(line.catalogDiscountRupees))));
  // Discounts in whole paise (as priced lines carry them) leave each line whole paise, summed exactly
  // line by line; a discount with finer decimals (or an enormous line) is summed in decimals and rounded once.
  if (cuts.every((cut, i) => round2(cut) === cut && Math.abs(grosses[i] ?? 0) < 1e13)) return sumRupees(grosses.map((gross, i) => Math.max(0, subtractRupees(gross, cuts[i] ?? 0))));
  return round2(sumAmounts(grosses.map((gross, i) => maxAmount(0, subtractAmount(gross, cuts[i] ?? 0)))));
}

/**
 * What each cart row pays: an exchange-in row its negative gross (credit back),
 * every other row its priced amount with tax (its gross when it was not priced).
 */
export function cartLinePayAmounts(
  cart: readonly (GrossLine & CartLineKindFields)[],
  pricedLines: readonly PricedBillLine[],
): number[] {
  let billIndex = 0;
  return cart.map((line) => {
    const gross = lineGrossRupees(line);
    if (isExchangeInCartLine(line)) return round2(-gross);
    const priced = pricedLines[billIndex];
    billIndex += 1;
    // A line without bill discounts still carries its tax.
    return priced ? priced.payAmountRupees : gross;
  });
}

/** A line of a stored bill as a receipt reads it. */
export interface ReceiptPricingLine extends GrossLine {
  id?: string | null;
  skipBillDiscounts?: boolean | null;
}

function isReceiptSkipLine(line: ReceiptPricingLine): boolean {
  return line.skipBillDiscounts === true || line.id === MEMBERSHIP_UPSELL_LINE_ID;
}

/**
 * The entry of a per-line list for a bill line: by position when the list has
 * one entry per line, else by position among the lines that take discounts
 * (`position`: how many lines before this one take them).
 */
function entryFor<T>(list: readonly T[] | undefined, index: number, position: number, lines: readonly ReceiptPricingLine[]): T | undefined {
  if (!list) return undefined;
  if (list.length === lines.length) return list[index];
  return list[position];
}

function discountablePosition(lines: readonly ReceiptPricingLine[], index: number): number {
  let position = 0;
  for (let i = 0; i < index && i < lines.length; i += 1) if (!isReceiptSkipLine(lines[i] as ReceiptPricingLine)) position += 1;
  return position;
}

/** What one line of a stored bill pays, as the receipt prints it. */
export function receiptLinePayAmountRupees(
  line: ReceiptPricingLine,
  index: number,
  pricing: InvoicePricing | null | undefined,
  lines: readonly ReceiptPricingLine[],
): number {
  return linePayAmount(line, index, discountablePosition(lines, index), pricing, lines);
}

/** What every line of a stored bill pays, as the receipt prints them: one pass over the lines. */
export function receiptLinePayAmountsRupees(lines: readonly ReceiptPricingLine[], pricing: InvoicePricing | null | undefined): number[] {
  let position = 0;
  return lines.map((line, index) => {
    const paid = linePayAmount(line, index, position, pricing, lines);
    if (!isReceiptSkipLine(line)) position += 1;
    return paid;
  });
}

function linePayAmount(
  line: ReceiptPricingLine,
  index: number,
  position: number,
  pricing: InvoicePricing | null | undefined,
  lines: readonly ReceiptPricingLine[],
): number {
  const gross = lineGrossRupees(line);
  if (!pricing) return gross;
  const skip = isReceiptSkipLine(line);
  // A skip line (the membership line among them) pays its priced amount with tax when its
  // own tax line is known by position; matched among the discountable lines it has none.
  const taxLine = skip ? (pricing.taxLines?.length === lines.length ? pricing.taxLines[index] : undefined) : entryFor(pricing.taxLines, index, position, lines);
  if (taxLine) {
    const paid = addRupees(taxLine.taxableRupees, taxLine.gstRupees);
    if (isAmountPresent(paid) || gross === 0) return paid;
  }
  if (skip) return gross;
  const lineDiscount = entryFor(pricing.lineDiscountRupees, index, position, lines);
  if (lineDiscount !== undefined && isAmountPresent(lineDiscount)) return Math.max(0, subtractRupees(gross, lineDiscount));
  if ((pricing.catalogDiscountRupees ?? 0) > 0) {
    const catalogue = entryFor(pricing.catalogLineDiscountRupees, index, position, lines) ?? 0;
    return Math.max(0, subtractRupees(gross, catalogue));
  }
  return gross;
}
