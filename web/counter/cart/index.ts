export { EXCHANGE_IN_LINE_ROLE, type CartExchangeSource, type CartItemKind, type CartLine } from './cartLine';
