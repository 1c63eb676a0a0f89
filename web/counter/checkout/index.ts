export * from './offerChoice';
export * from './storeDiscount';
export * from './lineAdjust';
export * from './customerBenefits';
export * from './membershipOnBill';
export * from './benefitReset';
export * from './serverQuote';
export { BenefitsStrip, type BenefitsStripProps, type GiftCardLookup } from './BenefitsStrip';
export { OfferPanel, StoreDiscountPresets, type OfferPanelProps, type StoreDiscountPresetsProps } from './CheckoutPane';
