import type { ItemKind } from '@/inventory/sectors';

/** What a cart line sells: goods, a service, or a dish from the menu. */
export type CartItemKind = ItemKind;

/** Marks a returned item taken back in an exchange. */
export const EXCHANGE_IN_LINE_ROLE = 'EXCHANGE_IN';

/** Where an exchange-in line came from: the original bill's line. */
export interface CartExchangeSource {
  shopSaleId?: string | null;
  lineKey?: string | null;
  billNumber?: string | null;
  inventoryItemId?: string | null;
  /** What was still returnable on the original line when the bill was found. */
  returnableQty?: number | null;
}

/** One line of the counter's cart. Rupee amounts are unit amounts unless the name says otherwise. */
export interface CartLine {
  id: string;
  /** Item name as billed. */
  name: string;
  /** Up to three decimals. */
  qty: number;
  /** Unit selling price. */
  priceRupees: number;
  inventoryItemId?: string | null;
  productId?: string | null;
  barcode?: string | null;
  sku?: string | null;
  size?: string | null;
  color?: string | null;
  variantLabel?: string | null;
  unit?: string | null;
  staffId?: string | null;
  staffName?: string | null;
  itemKind?: CartItemKind | string | null;
  /** True on the membership sale line: it takes no bill discount. */
  skipBillDiscounts?: boolean | null;
  catalogDiscountKind?: 'PERCENT' | 'FIXED' | string | null;
  catalogDiscountValue?: number | null;
  /** The percentage granted at the counter, within the catalogue's. */
  catalogDiscountPercentApplied?: number | null;
  /** Extra rupees off the whole line. */
  lineExtraDiscountRupees?: number | null;
  /** MRP; on an exchange-in line the cap of the credit. */
  listPriceRupees?: number | null;
  hsnSac?: string | null;
  /** The item's GST rate as the catalogue set it when the line was added; absent: the bill's rate. */
  gstRatePercent?: number | null;
  lineRole?: typeof EXCHANGE_IN_LINE_ROLE | string | null;
  /** An exchange-in line without an original bill. */
  goodwillExchange?: boolean | null;
  exchangeSource?: CartExchangeSource | null;
  costPaisePerUnit?: number | null;
}


/** A change of the cart: the new cart, or the text the cashier sees when it is refused. */
export type CartChange = { ok: true; cart: CartLine[] } | { ok: false; message: string };
