export * from './settings';
export * from './cart';
export * from './pricing';
export * from './payment';
export * from './invoice';
export * from './scan';
export * from './customer';
