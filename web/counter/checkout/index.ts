export * from './offerChoice';
export * from './storeDiscount';
export * from './lineAdjust';
export * from './customerBenefits';
export * from './membershipOnBill';
export * from './benefitReset';
export * from './serverQuote';
