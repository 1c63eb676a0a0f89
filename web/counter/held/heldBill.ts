import type { CartLine } from '@/counter/cart';
import type { ManualDiscountMode } from '@/counter/pricing';
import { isRecord, parseStoredJson, presentText } from '@/counter/storedFields';

/** The bill's choices kept with a hold, as typed. */
export interface HeldBillChoices {
  discountMode?: ManualDiscountMode | string | null;
  discountRupees?: string | number | null;
  discountPercent?: string | number | null;
  taxRatePercent?: string | number | null;
  taxIncluded?: boolean | null;
  selectedOfferId?: string | null;
  offerSelectionSettled?: boolean | null;
}

/** A parked bill as the cloud lists and answers it. */
export interface HeldBill {
  id: string;
  holdNumber: number;
  customerId: string | null;
  customerName: string | null;
  customerPhone: string | null;
  customerGstin: string | null;
  salesBoyName: string | null;
  cartJson: CartLine[];
  pricingJson: HeldBillChoices;
  createdAt: string;
  expiresAt: string;
}

function cartOf(value: unknown): CartLine[] {
  const list = parseStoredJson(value);
  if (!Array.isArray(list)) return [];
  return list.filter(
    (line): line is CartLine => isRecord(line) && typeof line.name === 'string' && typeof line.qty === 'number' && typeof line.priceRupees === 'number',
  );
}

/** One hold of the cloud's answer, read defensively; null when it has no identifier. */
export function parseHeldBill(value: unknown): HeldBill | null {
  if (!isRecord(value)) return null;
  const id = presentText(value.id);
  if (!id) return null;
  const number = Number(value.holdNumber);
  const choices = parseStoredJson(value.pricingJson);
  return {
    id,
    holdNumber: Number.isFinite(number) ? Math.trunc(number) : 0,
    customerId: presentText(value.customerId),
    customerName: presentText(value.customerName),
    customerPhone: presentText(value.customerPhone),
    customerGstin: presentText(value.customerGstin),
    salesBoyName: presentText(value.salesBoyName),
    cartJson: cartOf(value.cartJson),
    pricingJson: isRecord(choices) ? (choices as HeldBillChoices) : {},
    createdAt: presentText(value.createdAt) ?? new Date(0).toISOString(),
    expiresAt: presentText(value.expiresAt) ?? new Date(0).toISOString(),
  };
}

/** The list answer (a list, or a list under `items` or `heldBills`). */
export function parseHeldBillList(value: unknown): HeldBill[] {
  const list = Array.isArray(value) ? value : isRecord(value) ? (value.items ?? value.heldBills) : null;
  if (!Array.isArray(list)) return [];
  return list.flatMap((entry) => parseHeldBill(entry) ?? []);
}
