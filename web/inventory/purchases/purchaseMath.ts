import {
  amountsMatch,
  isAmountPresent,
  MoneyDecimal,
  multiplyAmount,
  paiseToRupees,
  parseDecimalText,
  round2,
  rupeesToPaise,
  toDecimal,
} from '@/foundation/money';

/** The part of a purchase line the arithmetic reads. */
export interface PurchaseLineFigures {
  quantity: number | string | null | undefined;
  rateRupees: number | string | null | undefined;
  gstRatePercent?: number | string | null;
  taxInclusive?: boolean | null;
}

export interface PurchaseLineAmounts {
  grossPaise: bigint;
  taxablePaise: bigint;
  taxPaise: bigint;
  lineTotalPaise: bigint;
}

function decimalOf(value: number | string | null | undefined): MoneyDecimal | null {
  if (value === null || value === undefined) return null;
  if (typeof value === 'number') return Number.isFinite(value) ? toDecimal(value) : null;
  return parseDecimalText(value);
}

function halfUp(value: MoneyDecimal): bigint {
  return BigInt(value.toDecimalPlaces(0, MoneyDecimal.ROUND_HALF_CEIL).toFixed(0));
}

/** The line's GST rate as a decimal percent, 0 when blank or unreadable. */
export function lineRatePercent(line: Pick<PurchaseLineFigures, 'gstRatePercent'>): MoneyDecimal {
  const rate = decimalOf(line.gstRatePercent ?? null);
  return rate !== null && rate.gt(0) ? rate : new MoneyDecimal(0);
}

/**
 * A line's amounts in whole paise: gross is quantity × rate rounded once to the paisa; a
 * tax-inclusive rate holds its tax (taxable = gross ÷ (1 + r/100)), an exclusive one has the
 * tax added on the taxable amount. The line total is the taxable amount.
 */
export function computePurchaseLineAmounts(line: PurchaseLineFigures): PurchaseLineAmounts {
  const quantity = decimalOf(line.quantity);
  const rate = decimalOf(line.rateRupees);
  const grossPaise = quantity === null || rate === null ? 0n : rupeesToPaise(multiplyAmount(quantity, rate));
  const percent = lineRatePercent(line);
  let taxablePaise = grossPaise;
  let taxPaise = 0n;
  if (percent.gt(0)) {
    if (line.taxInclusive === true) {
      taxablePaise = halfUp(toDecimal(grossPaise).times(100).div(percent.plus(100)));
      taxPaise = grossPaise - taxablePaise;
    } else {
      taxPaise = halfUp(toDecimal(grossPaise).times(percent).div(100));
    }
  }
  return { grossPaise, taxablePaise, taxPaise, lineTotalPaise: taxablePaise };
}

/** The lines' tax in rupees (the sum of whole paise, so never a float remainder). */
export function computeLinesGstRupees(lines: readonly PurchaseLineFigures[]): number {
  let paise = 0n;
  for (const line of lines) paise += computePurchaseLineAmounts(line).taxPaise;
  return paiseToRupees(paise);
}

const twoDecimals = (value: number | string) => toDecimal(round2(value)).toFixed(2);

/**
 * The blocking sentence when the entered total GST and the lines' GST differ by more than the
 * tolerance; null when they agree or when neither side carries tax.
 */
export function validatePurchaseGstTotals(
  lines: readonly PurchaseLineFigures[],
  enteredTaxRupees: number | string | null | undefined,
): string | null {
  const entered = decimalOf(enteredTaxRupees ?? null) ?? new MoneyDecimal(0);
  const computed = computeLinesGstRupees(lines);
  const anyRate = lines.some((line) => lineRatePercent(line).gt(0));
  if (!anyRate && !entered.gt(0)) return null;
  if (!(computed > 0) && !entered.gt(0)) return null;
  if (amountsMatch(computed, entered)) return null;
  return `Line GST totals ₹${twoDecimals(computed)} but you entered ₹${twoDecimals(entered.toString())} in Total GST. Fix before posting.`;
}

/** Whether a rupee text or number is a usable positive amount (above the 0.004 zero rule). */
export function isPositiveRupees(value: number | string | null | undefined): boolean {
  const decimal = decimalOf(value ?? null);
  return decimal !== null && isAmountPresent(decimal);
}
