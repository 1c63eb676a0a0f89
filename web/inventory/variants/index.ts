export type { VariantView } from './variantView';
export * from './attributeLabel';
export * from './variantSize';
export * from './variantDisplay';
export * from './variantSearch';
