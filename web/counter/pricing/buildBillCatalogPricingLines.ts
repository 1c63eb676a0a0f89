import type { ShopInvoiceKind } from '@/counter/settings';
import type { ClientCatalogPricingLine } from '@/inventory/pricing';
import { catalogNumberOrZero } from '@/inventory/pricing';
import { isMembershipUpsellLine } from '@/customers/membership';
import { presentText } from '@/counter/storedFields';
import { isBillCartLine, isSkipCartLine } from './cartLineKinds';
import type { BillPricingLine } from './pricingTypes';

/** The cart line fields that make a bill line. */
export interface BillCartLine {
  id?: string | null;
  qty: number;
  priceRupees: number;
  inventoryItemId?: string | null;
  hsnSac?: string | null;
  skipBillDiscounts?: boolean | null;
  lineRole?: string | null;
}

export interface BillCatalogPricingInput {
  cart: readonly BillCartLine[];
  /** One catalogue line per product line (the cart without its membership and exchange-in lines), in order. */
  productCatalogLines: readonly ClientCatalogPricingLine[];
  /** The counter's tax-rate field. */
  billTaxRatePercent?: number | null;
  invoiceKind: ShopInvoiceKind;
}

/**
 * The bill's lines in cart order, exchange-in lines left out. Product lines
 * take their catalogue lines in turn; the membership sale line and any product
 * line left without one take no catalogue discount and the bill's rate. A
 * retail bill carries no tax on any line.
 */
export function buildBillCatalogPricingLines(input: BillCatalogPricingInput): BillPricingLine[] {
  const retail = input.invoiceKind === 'RETAIL';
  const billRate = retail ? 0 : Math.max(0, catalogNumberOrZero(input.billTaxRatePercent));
  let next = 0;
  return input.cart.filter(isBillCartLine).map((line): BillPricingLine => {
    // Each line is written out as one literal: it is built per line on every pricing run.
    const qty = catalogNumberOrZero(line.qty);
    const priceRupees = catalogNumberOrZero(line.priceRupees);
    const inventoryItemId = line.inventoryItemId ?? null;
    const skipBillDiscounts = isSkipCartLine(line);
    const catalogue = isMembershipUpsellLine(line) ? undefined : input.productCatalogLines[next++];
    if (!catalogue) {
      return { qty, priceRupees, inventoryItemId, skipBillDiscounts, catalogDiscountRupees: 0, gstRatePercent: billRate, hsnSac: presentText(line.hsnSac) };
    }
    return {
      qty,
      priceRupees,
      inventoryItemId,
      skipBillDiscounts,
      catalogDiscountRupees: catalogue.catalogDiscountRupees,
      gstRatePercent: retail ? 0 : Math.max(0, catalogue.gstRatePercent),
      hsnSac: presentText(line.hsnSac) ?? catalogue.hsnSac,
    };
  });
}
