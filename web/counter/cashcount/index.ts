export * from './cashCount';
export { CashCountPage } from './CashCountPage';
