export * from './mySales';
export { MySalesPage, type MySalesViewSlot } from './MySalesPage';
