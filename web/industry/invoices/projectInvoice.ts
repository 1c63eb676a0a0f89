import { multiplyAmount, round2, rupeesToPaise, sumAmounts } from '@/foundation/money';
import { computeInvoicePricing, parsePricingJson, storedInvoiceTotalRupees, type InvoicePricing } from '@/counter/pricing';
import type { PaymentMethod, ShopInvoice, ShopInvoiceItem } from '@/counter/invoice';
import { isRecord, parseStoredJson, presentText } from '@/counter/storedFields';

/** A tax invoice billed to a project's client, numbered per project by the cloud. */
export interface ProjectClientInvoice {
  id: string;
  billNumber: string | null;
  clientName: string | null;
  clientPhone: string | null;
  clientGstin: string | null;
  paymentMethod: string | null;
  notes: string | null;
  /** The lines ({name, qty, priceRupees, unit}), as a list or its JSON text. */
  itemsJson: unknown;
  /** The pricing record, as an object or its JSON text. */
  pricingJson: unknown;
  totalPaise: string | number | null;
  gstPaise: string | number | null;
  createdAt: string | null;
  createdBy: { name: string | null } | null;
  project?: unknown;
  organization: { name: string | null } | null;
}

export const PROJECT_PAYMENT_METHODS = [
  { value: 'CASH', label: 'Cash' },
  { value: 'UPI', label: 'UPI' },
  { value: 'BANK', label: 'Bank transfer' },
  { value: 'CARD', label: 'Card' },
  { value: 'CHEQUE', label: 'Cheque' },
  { value: 'OTHER', label: 'Other' },
] as const;

/** A shop invoice whose tax may be unknown (an old record with neither a stored tax nor pricing). */
export type ProjectShopInvoice = Omit<ShopInvoice, 'gstPaise' | 'billNumber'> & { billNumber: string | null; gstPaise?: string };

function number(value: unknown): number {
  const n = typeof value === 'number' ? value : typeof value === 'string' ? Number(value) : NaN;
  return Number.isFinite(n) ? n : 0;
}

function readItems(value: unknown): ShopInvoiceItem[] {
  const list = parseStoredJson(value);
  if (!Array.isArray(list)) return [];
  return list.filter(isRecord).map((line) => {
    const item: ShopInvoiceItem = { name: presentText(line.name) ?? '', qty: number(line.qty), priceRupees: number(line.priceRupees) };
    const unit = presentText(line.unit);
    if (unit) item.unit = unit;
    return item;
  });
}

function storedPaise(value: unknown): string | null {
  if (typeof value === 'number' && Number.isFinite(value)) return String(Math.round(value));
  if (typeof value === 'string' && value.trim() !== '') return value.trim();
  return null;
}

/** The pricing a record without one prints with: its lines at no tax. */
function plainPricing(items: readonly ShopInvoiceItem[]): InvoicePricing {
  const p = computeInvoicePricing({ items, taxRatePercent: 0 });
  return {
    subtotalRupees: p.subtotalRupees,
    discountRupees: p.discountRupees,
    discountPercent: p.discountPercent,
    discountBasis: p.discountBasis,
    taxableRupees: p.taxableRupees,
    gstRupees: p.gstRupees,
    cgstRupees: p.cgstRupees,
    sgstRupees: p.sgstRupees,
    igstRupees: 0,
    taxIncluded: p.taxIncluded,
    taxRatePercent: p.taxRatePercent,
    roundOffRupees: p.roundOffRupees,
  };
}

/** A stored client invoice as the shop's print model, so it previews and prints like a bill. */
export function projectInvoiceToShopInvoice(
  invoice: ProjectClientInvoice,
  context: { orgName?: string | null; cashierName?: string | null },
): ProjectShopInvoice {
  const items = readItems(invoice.itemsJson);
  const pricing = parsePricingJson(invoice.pricingJson);
  let totalPaise = storedPaise(invoice.totalPaise);
  if (totalPaise === null) {
    const rupees = pricing
      ? storedInvoiceTotalRupees(pricing)
      : round2(sumAmounts(items.map((line) => multiplyAmount(line.qty, line.priceRupees))));
    totalPaise = rupeesToPaise(rupees).toString();
  }
  const gst = storedPaise(invoice.gstPaise) ?? (pricing ? rupeesToPaise(pricing.gstRupees).toString() : null);
  const out: ProjectShopInvoice = {
    orgName: presentText(invoice.organization?.name) ?? presentText(context.orgName) ?? 'Organization',
    billNumber: presentText(invoice.billNumber),
    invoiceKind: 'TAX',
    customerName: presentText(invoice.clientName),
    customerPhone: presentText(invoice.clientPhone),
    customerGstin: presentText(invoice.clientGstin),
    salesBoyName: null,
    cashierName: presentText(invoice.createdBy?.name) ?? presentText(context.cashierName),
    // A cheque or "other" payment keeps its own word on paper; only a missing method is cash.
    paymentMethod: (presentText(invoice.paymentMethod) ?? 'CASH') as PaymentMethod,
    items,
    totalPaise,
    pricing: pricing ?? plainPricing(items),
    notes: presentText(invoice.notes),
    createdAt: presentText(invoice.createdAt) ?? new Date().toISOString(),
    einvoice: null,
  };
  if (gst !== null) out.gstPaise = gst;
  return out;
}

/** The print model with a tax always present (0 when the record cannot tell). */
export function printableProjectInvoice(invoice: ProjectShopInvoice): ShopInvoice {
  return { ...invoice, billNumber: invoice.billNumber ?? '', gstPaise: invoice.gstPaise ?? '0' };
}
