import { computeInvoicePricing, type SingleRatePricing } from '@/counter/pricing';

/** One line of the client invoice form, as typed. */
export interface InvoiceFormLine {
  name: string;
  qty: string;
  priceRupees: string;
  unit: string;
}

export interface BilledLine {
  name: string;
  qty: number;
  priceRupees: number;
  unit?: string;
}

export const EMPTY_INVOICE_LINE: InvoiceFormLine = { name: '', qty: '1', priceRupees: '0', unit: '' };

function numberOrZero(text: string): number {
  const n = Number(text.trim());
  return text.trim() !== '' && Number.isFinite(n) ? n : 0;
}

/** The lines that are billed: those with a description, trimmed; a blank unit is left out. */
export function billedLines(lines: readonly InvoiceFormLine[]): BilledLine[] {
  return lines
    .filter((l) => l.name.trim() !== '')
    .map((l) => {
      const line: BilledLine = { name: l.name.trim(), qty: numberOrZero(l.qty), priceRupees: numberOrZero(l.priceRupees) };
      if (l.unit.trim() !== '') line.unit = l.unit.trim();
      return line;
    });
}

/** The template's default tax rate, or 18 when it has none. */
export function defaultInvoiceTaxRate(templateRate: number | null | undefined): number {
  return typeof templateRate === 'number' && templateRate > 0 ? templateRate : 18;
}

export interface InvoiceFormState {
  clientName: string;
  clientPhone: string;
  clientGstin: string;
  paymentMethod: string;
  notes: string;
  discount: string;
  taxRate: string;
  taxIncluded: boolean;
  lines: InvoiceFormLine[];
}

/** Priced as the counter prices a one-rate bill (the total taken down to the rupee). */
export function invoicePricing(form: InvoiceFormState): SingleRatePricing {
  return computeInvoicePricing({
    items: billedLines(form.lines),
    discountRupees: numberOrZero(form.discount),
    taxRatePercent: numberOrZero(form.taxRate),
    taxIncluded: form.taxIncluded,
  });
}

function trimmedOrNull(text: string): string | null {
  return text.trim() === '' ? null : text.trim();
}

/** The request that saves the invoice; blank figures are sent as 0. */
export function invoiceRequest(form: InvoiceFormState) {
  return {
    clientName: trimmedOrNull(form.clientName),
    clientPhone: trimmedOrNull(form.clientPhone),
    clientGstin: trimmedOrNull(form.clientGstin),
    paymentMethod: form.paymentMethod,
    notes: trimmedOrNull(form.notes),
    discountRupees: numberOrZero(form.discount),
    taxRatePercent: numberOrZero(form.taxRate),
    taxIncluded: form.taxIncluded,
    items: billedLines(form.lines),
  };
}
