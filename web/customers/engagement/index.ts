export * from './programmes';
export { GiftCardIssuePage } from './GiftCardIssuePage';
