import type { CartLine } from '@/counter/cart';
import { saleItemsOf, type StoredSaleRecord } from '@/counter/invoice';
import { parsePricingJson, type ManualDiscountMode } from '@/counter/pricing';
import { presentText } from '@/counter/storedFields';
import { newBillClientId } from './billClientId';
import { localDateTimeField } from './ownerBillMetadata';

export const REOPEN_TEXTS = {
  duplicated: 'Bill duplicated',
  duplicatedHint: 'Review items and save as a new invoice',
  duplicateFailed: 'Could not duplicate bill',
  editing: 'Editing invoice',
  editingHint: 'Update items and save',
  editFailed: 'Could not load invoice for edit',
} as const;

/** The banner of a bill opened for editing. */
export function editingBillBanner(billNumber: string): string {
  return `Editing bill ${billNumber} — save updates the same invoice number.`;
}

/** What the counter's form takes over from a stored bill. */
export interface ReopenedBill {
  customerId: string | null;
  customerName: string;
  customerPhone: string;
  customerGstin: string;
  staffId: string | null;
  salesBoyName: string;
  paymentMethod: string;
  discountMode: ManualDiscountMode;
  /** The store-discount field's text. */
  discountValue: string;
  /** The tax-rate field's text. */
  taxRate: string;
  cart: CartLine[];
  /** Editing only: the number kept and the creation time as the owner's date field. */
  billNumber?: string | null;
  billIssuedAt?: string | null;
}

function numberText(value: number | undefined): string {
  return value === undefined ? '' : String(value);
}

/**
 * A stored bill laid back onto the counter: for a duplicate (saved as a new bill) or for an
 * edit (the same bill). Every line gets a new identifier; its item details and catalogue
 * discount come along.
 */
export function reopenStoredBill(sale: StoredSaleRecord, mode: 'duplicate' | 'edit', newId: () => string = newBillClientId): ReopenedBill {
  const pricing = parsePricingJson(sale.pricingJson);
  const percent = pricing?.manualDiscountPercent ?? pricing?.discountPercent ?? 0;
  // The store's own discount: the offer and membership parts come back from their previews.
  const rupees = pricing?.manualDiscountRupees ?? pricing?.storeDiscountRupees ?? pricing?.discountRupees ?? 0;
  let discountMode: ManualDiscountMode = 'rupees';
  let discountValue = '';
  if (percent > 0) {
    discountMode = 'percent';
    discountValue = numberText(percent);
  } else if (rupees > 0) {
    discountValue = numberText(rupees);
  }
  const cart: CartLine[] = saleItemsOf(sale).map((item) => ({ ...item, id: newId() }));
  const reopened: ReopenedBill = {
    customerId: presentText(sale.customerId),
    customerName: presentText(sale.customerName) ?? '',
    customerPhone: presentText(sale.customerPhone) ?? '',
    customerGstin: presentText(sale.customerGstin) ?? '',
    staffId: presentText(sale.staffId),
    salesBoyName: presentText(sale.salesBoyName) ?? '',
    paymentMethod: presentText(sale.paymentMethod) ?? 'CASH',
    discountMode,
    discountValue,
    taxRate: pricing && pricing.taxRatePercent > 0 ? numberText(pricing.taxRatePercent) : '',
    cart,
  };
  if (mode === 'edit') {
    reopened.billNumber = presentText(sale.billNumber);
    const created = presentText(sale.createdAt);
    const at = created ? new Date(created) : null;
    reopened.billIssuedAt = at && !Number.isNaN(at.getTime()) ? localDateTimeField(at) : null;
  }
  return reopened;
}
