export {
  billDefaultRate,
  countedCatalogDiscount,
  isCatalogDiscountKind,
  resolveCatalogPricing,
  type CatalogDiscount,
  type CatalogPricingInput,
  type CatalogPricingResolution,
} from './resolveCatalogPricing';
export {
  catalogNetUnitRupees,
  computeCatalogDiscountRupees,
  effectiveCatalogDiscountPercent,
  getMaxCatalogDiscountPercent,
  percentDiscountFromMrpAndNet,
} from './catalogDiscountAmount';
export {
  buildClientCatalogPricingLines,
  cartCatalogDiscountSnapshot,
  lookupCatalogItem,
  type CartCatalogDiscountSnapshot,
  type CatalogItemLookup,
  type CatalogPricedItem,
  type CatalogPricingCartLine,
  type ClientCatalogPricingLine,
} from './catalogPricingLines';
export { describeCatalogDiscount, formatCatalogPercentValue, formatOffHint } from './catalogFormat';
export { enrichBillingProductCatalog } from './enrichBillingProductCatalog';
export { minSellPaiseOf, sortByMrpAsc } from './priceOrdering';
export { catalogNumberOrZero, readCatalogNumber } from './readNumber';
