export * from './pricing';
export * from './stock';
