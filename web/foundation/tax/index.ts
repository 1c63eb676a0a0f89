export type { SupplyType } from './supplyType';
export { splitGstPaise, splitGstRupees, type GstPaiseSplit, type GstRupeesSplit } from './gstSplit';
export { resolvePlaceOfSupply, type PlaceOfSupply, type PlaceOfSupplyInput } from './placeOfSupply';
export { computePurchaseLineAmounts, lineRatePercent, type PurchaseLineAmounts, type PurchaseLineFigures } from './purchaseLine';
