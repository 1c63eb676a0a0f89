import { paiseToRupeeText, rupeesToPaise } from '@/foundation/money';
import { isValidUpiVpa } from './upiQr';

export const INVALID_UPI_VPA_TEXT = 'Enter a valid UPI ID like name@bank';

function payeeAddressOfUri(text: string): string {
  const mark = text.indexOf('?');
  if (mark < 0) return '';
  return new URLSearchParams(text.slice(mark + 1)).get('pa') ?? '';
}

/** The cleaned UPI address of what a person typed or scanned, or null when none can be read. */
export function cleanUpiVpa(text: unknown): string | null {
  if (typeof text !== 'string') return null;
  let value = text.trim();
  if (/^upi:\/\//i.test(value)) value = payeeAddressOfUri(value);
  value = value.replace(/\s+/g, '');
  const at = value.indexOf('@');
  if (at > 0) {
    let handle = value.slice(0, at);
    if (handle.startsWith('+91')) handle = handle.slice(3);
    else if (/^91\d{10}$/.test(handle)) handle = handle.slice(2);
    value = `${handle}${value.slice(at)}`;
  }
  return isValidUpiVpa(value) ? value : null;
}

/** The cleaned UPI address, or an error a form can show as it is. */
export function assertValidUpiVpa(text: unknown): string {
  const cleaned = cleanUpiVpa(text);
  if (cleaned === null) throw new Error(INVALID_UPI_VPA_TEXT);
  return cleaned;
}

export interface UpiUriInput {
  vpa: string;
  payeeName?: string | null;
  amountRupees?: number | string | null;
  note?: string | null;
}

/**
 * A value as one query component. Printed QR codes carry these addresses, so
 * the form is fixed: spaces become "%20" (never "+"), "@" stays as it is and
 * everything else outside the unreserved set is percent-encoded.
 */
function queryComponent(value: string): string {
  return encodeURIComponent(value).replace(/%40/g, '@');
}

/** The payment address a UPI app opens: "upi://pay?pa=…&pn=…&am=…&cu=INR&tn=…". */
export function buildUpiUri(input: UpiUriInput): string {
  const params: [string, string][] = [['pa', input.vpa.trim()]];
  const payee = input.payeeName?.trim();
  if (payee) params.push(['pn', payee]);
  const paise = rupeesToPaise(input.amountRupees ?? 0);
  if (paise > 0n) params.push(['am', paiseToRupeeText(paise)]);
  params.push(['cu', 'INR']);
  const note = input.note?.trim();
  if (note) params.push(['tn', note]);
  return `upi://pay?${params.map(([key, value]) => `${key}=${queryComponent(value)}`).join('&')}`;
}
