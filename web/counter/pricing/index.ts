export type {
  AppliedOffer,
  BillPricingLine,
  CounterBillPricing,
  InvoicePricing,
  ManualDiscountMode,
  PricedBillLine,
  PricingMembershipSnapshot,
  PricingTotals,
  StoredMembershipLine,
  SupplyType,
  TaxLine,
} from './pricingTypes';
export { roundBillAmount, roundDownToRupee, type RoundedBillAmount } from './rounding';
export { splitGstPaise, splitGstRupees, type GstPaiseSplit, type GstRupeesSplit } from './gstSplit';
export { resolvePlaceOfSupply, type PlaceOfSupply, type PlaceOfSupplyInput } from './placeOfSupply';
export { billLineHsnSac, EMPTY_HSN_SAC, normalizeHsnSac } from './normalizeHsnSac';
export { spreadDiscountOverLines } from './spreadDiscountOverLines';
export { isBillCartLine, isExchangeInCartLine, isProductCartLine, isSkipCartLine, type CartLineKindFields } from './cartLineKinds';
export { lineGrossRupees, linesGrossRupees, pricedLinesGrossRupees, type GrossLine } from './linesGross';
export { buildBillCatalogPricingLines, type BillCartLine, type BillCatalogPricingInput } from './buildBillCatalogPricingLines';
export { computeCounterBillPricing, type CounterBillPricingInput } from './computeCounterBillPricing';
export { extendCatalogPricingForLineItemsGross } from './extendCatalogPricingForLineItemsGross';
export {
  priceCounterCart,
  type CounterCartPricingInput,
  type MembershipPricingPreview,
  type OfferPricingPreview,
} from './priceCounterCart';
export { computeInvoicePricing, MANUAL_GST_TOO_LARGE_TEXT, type InvoicePricingInput, type SingleRatePricing } from './computeInvoicePricing';
export {
  alignProductNumericArrayToCart,
  alignProductPricingArrayToCart,
  pricedLineIndexForCartRow,
  productIndexByLineId,
  productValuesForBillLines,
} from './alignToCart';
export {
  cartLinePayAmounts,
  discountableAfterCatalogRupees,
  receiptLinePayAmountRupees,
  receiptLinePayAmountsRupees,
  type ReceiptPricingLine,
} from './linePayAmounts';
export { parsePricingJson } from './parsePricingJson';
export { isLinePricedRecord, storedInvoiceTotalRupees, storeDiscountModeOf } from './storedInvoiceTotal';
export { readStoredPaise } from './storedPaise';
export {
  isGrossStoredDiscountedBill,
  reconcileStoredPricingWithInvoiceLines,
  resolveReceiptBillTotalRupees,
  type ReceiptBillTotalInput,
} from './reconcileStoredPricing';
export { computeCounterAmountDue, walletWithinBill, type CounterAmountDue, type CounterAmountDueInput, type CounterQuote } from './counterAmountDue';
export { formatInvoiceMoney, formatLineDiscountHint, type InvoiceMoneyTemplate, type LineDiscountHintInput } from './invoiceMoney';
export {
  resolveInvoiceLineAllocations,
  shouldShowLineDiscountHints,
  type InvoiceLineAllocation,
  type LineAllocationOptions,
} from './lineAllocations';
export { membershipLineOf, withStoredMembershipLine } from './storedMembershipLine';
