export * from './outboxRow';
export * from './outboxRules';
export * from './outboxKinds';
export * from './stockIdentifiers';
export * from './outboxErrorClass';
export * from './isUnexplainedStockConflict';
