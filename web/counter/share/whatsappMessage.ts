import { formatINR, formatRupees } from '@/foundation/format';

export interface InvoiceWhatsAppSplitPayment {
  method: string;
  amountRupees: number | string;
}

export interface InvoiceWhatsAppMessageInput {
  shopName: string;
  billNumber?: string | null;
  customerName?: string | null;
  /** Whole paise, as the bill carries them. */
  totalPaise: string | number | bigint;
  paymentMethod?: string | null;
  splitPayments?: readonly InvoiceWhatsAppSplitPayment[] | null;
  appLink?: string | null;
}

export const INVOICE_WHATSAPP_THANKS = 'Thank you for your purchase!';

function paymentText(method: string | null | undefined, split: readonly InvoiceWhatsAppSplitPayment[] | null | undefined): string | null {
  if (split && split.length > 0) return split.map((part) => `${part.method} ${formatRupees(part.amountRupees)}`).join(' + ');
  const name = method?.trim();
  // "BANK_TRANSFER" reads "BANK TRANSFER"; only the first "_" is opened up.
  return name ? name.replace('_', ' ') : null;
}

/** The chat message for a saved bill, one fact a line, as the customer reads it in WhatsApp. */
export function buildInvoiceWhatsAppMessage(input: InvoiceWhatsAppMessageInput): string {
  const lines = [`*${input.shopName}*`, `Bill #${input.billNumber?.trim() || 'Invoice'}`];
  const customer = input.customerName?.trim();
  if (customer) lines.push(`Customer: ${customer}`);
  lines.push(`Total: ${formatINR(input.totalPaise)}`);
  const payment = paymentText(input.paymentMethod, input.splitPayments);
  if (payment) lines.push(`Payment: ${payment}`);
  lines.push(INVOICE_WHATSAPP_THANKS);
  const link = input.appLink?.trim();
  if (link) lines.push('', link);
  return lines.join('\n');
}

/** The number WhatsApp reaches: a ten-digit mobile gains India's "91"; anything shorter has none. */
export function hasWhatsAppPhone(phone: string | null | undefined): string | null {
  const digits = (phone ?? '').replace(/\D/g, '');
  if (digits.length < 10) return null;
  return digits.length === 10 ? `91${digits}` : digits;
}

/** The click-to-chat address, to one number or (without one) to the contact picker. */
export function whatsAppChatUrl(message: string, phone?: string | null): string {
  const number = hasWhatsAppPhone(phone);
  return `https://wa.me/${number ?? ''}?text=${encodeURIComponent(message)}`;
}

export function whatsAppAttachNote(fileName: string): string {
  return `\u{1F4CE} Invoice PDF (${fileName}) \u2014 please attach it here.`;
}

export function whatsAppSavedNote(fileName: string): string {
  return `\u{1F4CE} Invoice PDF saved (${fileName}). Please attach it in WhatsApp.`;
}
