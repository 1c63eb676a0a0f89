export * from './offers';
export { OffersPage } from './OffersPage';
