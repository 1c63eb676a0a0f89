import type { CartLine } from '@/counter/cart';
import type { ManualDiscountMode } from '@/counter/pricing';
import type { HeldBill } from './heldBill';

/** Merges lines into a cart (lines without an identifier get new ones), as the cart does. */
export type MergeCarts = (cart: readonly CartLine[], lines: readonly CartLine[]) => CartLine[];

/** The parts of the counter a resumed hold fills in. */
export interface ResumeTarget {
  cart: CartLine[];
  customerId: string | null;
  customerName: string;
  customerPhone: string;
  customerGstin: string;
  salesBoyName: string;
  discountMode: ManualDiscountMode;
  discountRupees: string;
  discountPercent: string;
  taxRate: string;
  selectedOfferId: string | null;
  offerSelectionSettled: boolean;
}

function typed(value: unknown): string | null {
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return typeof value === 'string' ? value : null;
}

/**
 * The counter after a hold is resumed into it: the held lines merged into the current cart,
 * the customer and sales staff taken over where the hold names them, and the held choices
 * (a settled offer, the discount and the tax rate) restored where present.
 */
export function applyResumedHold(target: ResumeTarget, held: HeldBill, mergeCarts: MergeCarts): ResumeTarget {
  const next: ResumeTarget = { ...target, cart: mergeCarts(target.cart, held.cartJson) };
  if (held.customerName) next.customerName = held.customerName;
  if (held.customerPhone) next.customerPhone = held.customerPhone;
  if (held.customerGstin) next.customerGstin = held.customerGstin;
  if (held.salesBoyName) next.salesBoyName = held.salesBoyName;
  if (held.customerId) next.customerId = held.customerId;
  const choices = held.pricingJson;
  if (choices.offerSelectionSettled === true) {
    next.selectedOfferId = typeof choices.selectedOfferId === 'string' && choices.selectedOfferId !== '' ? choices.selectedOfferId : null;
    next.offerSelectionSettled = true;
  }
  if (choices.discountMode !== undefined && choices.discountMode !== null) {
    next.discountMode = choices.discountMode === 'percent' ? 'percent' : 'rupees';
  }
  const rupees = typed(choices.discountRupees);
  if (rupees !== null) next.discountRupees = rupees;
  const percent = typed(choices.discountPercent);
  if (percent !== null) next.discountPercent = percent;
  const rate = typed(choices.taxRatePercent);
  if (rate !== null) next.taxRate = rate;
  return next;
}
