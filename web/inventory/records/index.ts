export type { CatalogPricingRecord } from './catalogFields';
export * from './inventoryItem';
export * from './catalogProduct';
