export * from './purchaseMath';
export * from './purchaseTerms';
export * from './purchaseConfirm';
export * from './purchaseKey';
export type * from './shopPurchase';
