import {
  addAmounts,
  maxAmount,
  minAmount,
  percentOf,
  round2,
  rupeesToPaise,
  subtractAmount,
} from '@/foundation/money';
import type { DiscountBasis } from '@/counter/settings';
import { catalogNumberOrZero } from '@/inventory/pricing';
import { splitGstRupees } from './gstSplit';
import { linesGrossRupees, type GrossLine } from './linesGross';
import { roundBillAmount } from './rounding';
import { taxAtRate } from './taxAtRate';

export interface InvoicePricingInput {
  items: readonly GrossLine[];
  discountPercent?: number | null;
  discountRupees?: number | null;
  discountBasis?: DiscountBasis | null;
  taxIncluded?: boolean | null;
  taxRatePercent?: number | null;
  /** Tax typed in by hand instead of worked out from the rate. */
  manualGstRupees?: number | null;
  useDecimalPlaces?: boolean | null;
}

export interface SingleRatePricing {
  subtotalRupees: number;
  discountRupees: number;
  discountPercent: number;
  discountBasis: DiscountBasis;
  taxableRupees: number;
  gstRupees: number;
  cgstRupees: number;
  sgstRupees: number;
  taxIncluded: boolean;
  taxRatePercent: number;
  roundOffRupees: number;
  totalRupees: number;
  /** Decimal text of whole paise. */
  totalPaise: string;
  /** Decimal text of whole paise. */
  gstPaise: string;
}

/** The refusal of a hand-typed tax that a tax-included amount cannot hold. */
export const MANUAL_GST_TOO_LARGE_TEXT = 'The tax entered is more than the amount that includes it';

/**
 * A one-rate bill (previews, the sample bill of the settings page, project
 * invoices): one discount on the subtotal before tax, or on the total after it.
 */
export function computeInvoicePricing(input: InvoicePricingInput): SingleRatePricing {
  const subtotal = linesGrossRupees(input.items);
  const percent = Math.max(0, catalogNumberOrZero(input.discountPercent));
  const basis: DiscountBasis = input.discountBasis === 'total' ? 'total' : 'subtotal';
  const rate = Math.max(0, catalogNumberOrZero(input.taxRatePercent));
  const included = input.taxIncluded === true;
  const manualGst =
    typeof input.manualGstRupees === 'number' && Number.isFinite(input.manualGstRupees) ? input.manualGstRupees : null;

  const discountOn = (base: number): number =>
    percent > 0
      ? round2(minAmount(base, percentOf(base, percent)))
      : round2(minAmount(base, maxAmount(0, catalogNumberOrZero(input.discountRupees))));

  const taxOn = (amount: number): { taxable: number; tax: number } => {
    if (manualGst !== null) {
      const tax = round2(maxAmount(0, manualGst));
      // A bill whose tax is more than its tax-included amount would print parts above its total.
      if (included && tax > amount) throw new RangeError(MANUAL_GST_TOO_LARGE_TEXT);
      return { tax, taxable: included ? round2(subtractAmount(amount, tax)) : amount };
    }
    return taxAtRate(amount, rate, included);
  };

  let discount: number;
  let taxable: number;
  let tax: number;
  let amount: number;
  if (basis === 'subtotal') {
    discount = discountOn(subtotal);
    const afterDiscount = round2(maxAmount(0, subtractAmount(subtotal, discount)));
    ({ taxable, tax } = taxOn(afterDiscount));
    amount = included ? afterDiscount : round2(addAmounts(taxable, tax));
  } else {
    ({ taxable, tax } = taxOn(subtotal));
    const gross = included ? subtotal : round2(addAmounts(taxable, tax));
    discount = discountOn(gross);
    amount = round2(maxAmount(0, subtractAmount(gross, discount)));
  }
  const { totalRupees, roundOffRupees } = roundBillAmount(amount, input.useDecimalPlaces);
  const split = splitGstRupees(tax, 'INTRA');
  return {
    subtotalRupees: subtotal,
    discountRupees: discount,
    discountPercent: percent,
    discountBasis: basis,
    taxableRupees: taxable,
    gstRupees: split.gstRupees,
    cgstRupees: split.cgstRupees,
    sgstRupees: split.sgstRupees,
    taxIncluded: included,
    taxRatePercent: rate,
    roundOffRupees,
    totalRupees,
    totalPaise: rupeesToPaise(totalRupees).toString(),
    gstPaise: rupeesToPaise(split.gstRupees).toString(),
  };
}
