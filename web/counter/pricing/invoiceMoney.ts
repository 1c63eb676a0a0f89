import { divideAmount, isAmountPresent, paiseToRupeeText, round2, roundToRupee, rupeesToPaise, subtractAmount } from '@/foundation/money';
import { catalogNumberOrZero, readCatalogNumber } from '@/inventory/pricing';

/** The template setting that decides whether bills show paise. */
export interface InvoiceMoneyTemplate {
  useDecimalPlaces?: boolean | null;
}

const formatters = new Map<number, Intl.NumberFormat>();

function formatter(decimals: number): Intl.NumberFormat {
  let found = formatters.get(decimals);
  if (!found) {
    found = new Intl.NumberFormat('en-IN', {
      style: 'currency',
      currency: 'INR',
      minimumFractionDigits: decimals,
      maximumFractionDigits: decimals,
    });
    formatters.set(decimals, found);
  }
  return found;
}

/**
 * Rupees as a bill prints them: "₹1,234.50", or "₹1,235" when the shop bills
 * in whole rupees. The amount is rounded here (half up) and handed over as an
 * exact decimal text, so the formatter never rounds on its own.
 */
export function formatInvoiceMoney(amount: unknown, template?: InvoiceMoneyTemplate | null): string {
  const rupees = catalogNumberOrZero(amount);
  if (template?.useDecimalPlaces === false) {
    return formatter(0).format(String(roundToRupee(rupees)) as `${number}`);
  }
  return formatter(2).format(paiseToRupeeText(rupeesToPaise(rupees)) as `${number}`);
}

/** A discounted line as its hint reads it. */
export interface LineDiscountHintInput {
  qty: number;
  /** Rupees off the whole line. */
  discountRupees: number;
  priceRupees?: number | null;
  discountedUnitRupees?: number | null;
}

/** "Off ₹10.00/pc" on a line of several pieces, "Off ₹25.00" otherwise; nothing without a discount. */
export function formatLineDiscountHint(line: LineDiscountHintInput, template?: InvoiceMoneyTemplate | null): string | null {
  const discount = catalogNumberOrZero(line.discountRupees);
  if (!isAmountPresent(discount)) return null;
  const qty = catalogNumberOrZero(line.qty);
  if (qty > 1) {
    const price = readCatalogNumber(line.priceRupees);
    const unit = readCatalogNumber(line.discountedUnitRupees);
    const perPiece =
      price !== null && unit !== null ? round2(subtractAmount(price, unit)) : round2(divideAmount(discount, qty));
    if (isAmountPresent(perPiece)) return `Off ${formatInvoiceMoney(perPiece, template)}/pc`;
  }
  return `Off ${formatInvoiceMoney(discount, template)}`;
}
