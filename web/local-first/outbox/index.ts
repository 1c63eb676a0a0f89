export * from './outboxRow';
export * from './outboxRules';
