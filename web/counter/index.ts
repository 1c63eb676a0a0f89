export * from './settings';
export * from './cart';
export * from './pricing';
