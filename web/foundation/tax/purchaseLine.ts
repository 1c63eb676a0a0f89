import { MoneyDecimal, multiplyAmount, parseDecimalText, rupeesToPaise, toDecimal } from '@/foundation/money';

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

