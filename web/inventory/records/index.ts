export type { CatalogPricingFields } from './catalogFields';
export * from './inventoryItem';
export * from './catalogProduct';
