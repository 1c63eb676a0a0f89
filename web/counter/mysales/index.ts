export * from './mySales';
export { MySalesPage } from './MySalesPage';
