import { isMembershipUpsellLine } from '@/customers/membership';
import { EXCHANGE_IN_LINE_ROLE } from '@/counter/cart';

/** The cart line fields that tell the kinds of line apart. */
export interface CartLineKindFields {
  id?: string | null;
  lineRole?: string | null;
  skipBillDiscounts?: boolean | null;
}

export function isExchangeInCartLine(line: CartLineKindFields): boolean {
  return line.lineRole === EXCHANGE_IN_LINE_ROLE;
}

/** A line on the bill: every cart line but the items taken back in exchange. */
export function isBillCartLine(line: CartLineKindFields): boolean {
  return !isExchangeInCartLine(line);
}

/** A line that sells goods: neither the membership sale line nor an exchange-in line. */
export function isProductCartLine(line: CartLineKindFields): boolean {
  return !isExchangeInCartLine(line) && !isMembershipUpsellLine(line);
}

/** A line that never takes an offer, membership or store discount. */
export function isSkipCartLine(line: CartLineKindFields): boolean {
  return line.skipBillDiscounts === true || isMembershipUpsellLine(line) || isExchangeInCartLine(line);
}
