/** The search, payment-method filter and sort that the dashboard and the staff panel share. */

export type InvoiceSort = 'newest' | 'oldest' | 'amount-high' | 'amount-low';

export const INVOICE_SORTS: readonly { value: InvoiceSort; label: string }[] = [
  { value: 'newest', label: 'Newest first' },
  { value: 'oldest', label: 'Oldest first' },
  { value: 'amount-high', label: 'Amount: high to low' },
  { value: 'amount-low', label: 'Amount: low to high' },
];

export const ALL_PAYMENT_METHODS = 'all';

export interface DashboardInvoice {
  id: string;
  billNumber: string;
  customerName: string | null;
  customerPhone: string | null;
  createdAt: string;
  paymentMethod: string;
  /** Paise as a decimal string, as the cloud answers it. */
  totalPaise: string;
  staff: { name: string } | null;
  salesBoyName: string | null;
}

export interface InvoiceFilterState {
  search: string;
  payment: string;
  sort: InvoiceSort;
}

export const EMPTY_INVOICE_FILTERS: InvoiceFilterState = { search: '', payment: ALL_PAYMENT_METHODS, sort: 'newest' };

function paise(invoice: DashboardInvoice): bigint {
  try {
    return BigInt(invoice.totalPaise.trim() || '0');
  } catch {
    return 0n;
  }
}

function time(invoice: DashboardInvoice): number {
  const at = Date.parse(invoice.createdAt);
  return Number.isNaN(at) ? 0 : at;
}

const COMPARE: Readonly<Record<InvoiceSort, (a: DashboardInvoice, b: DashboardInvoice) => number>> = {
  newest: (a, b) => time(b) - time(a),
  oldest: (a, b) => time(a) - time(b),
  // Amounts are numbers, not texts: "900" comes before "1000".
  'amount-high': (a, b) => (paise(b) > paise(a) ? 1 : paise(b) < paise(a) ? -1 : 0),
  'amount-low': (a, b) => (paise(a) > paise(b) ? 1 : paise(a) < paise(b) ? -1 : 0),
};

export function filterSortInvoices(invoices: readonly DashboardInvoice[], { search, payment, sort }: InvoiceFilterState): DashboardInvoice[] {
  const needle = search.trim().toLowerCase();
  const method = payment.toLowerCase();
  return invoices
    .filter((invoice) => {
      if (method !== ALL_PAYMENT_METHODS && invoice.paymentMethod.toLowerCase() !== method) return false;
      if (!needle) return true;
      const haystack = [invoice.billNumber, invoice.customerName ?? '', invoice.customerPhone ?? '', invoice.paymentMethod].join(' ').toLowerCase();
      return haystack.includes(needle);
    })
    .sort(COMPARE[sort]);
}

/** Who sold the bill: the staff member, else the sales person named on it. */
export function soldByName(invoice: DashboardInvoice): string | null {
  return invoice.staff?.name || invoice.salesBoyName || null;
}
