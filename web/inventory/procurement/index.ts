export * from './procurementRules';
