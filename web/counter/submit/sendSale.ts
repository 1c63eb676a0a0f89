import { apiFetch, isApiClientError, type ApiRequestInit } from '@/foundation/api';
import { invoiceKindApiBase } from '@/counter/invoice';
import type { StoredSaleRecord } from '@/counter/invoice';
import { isRecord, presentText } from '@/counter/storedFields';
import type { ShopInvoiceKind } from '@/counter/settings';
import type { SaleSubmission } from './saleSubmission';
import { tcsConfirmText, tcsPreviewOf } from './tcsConfirm';

export const SAVE_FAILED_TEXT = 'Failed to save invoice';

export type SendFetch = <T>(path: string, init?: ApiRequestInit) => Promise<T>;

export interface SendSaleInput {
  body: SaleSubmission;
  invoiceKind: ShopInvoiceKind;
  /** The invoice being edited; a new bill when absent. */
  editId?: string | null;
  /** Asks the cashier a yes/no question; true for yes. */
  confirm: (text: string) => boolean | Promise<boolean>;
  fetch?: SendFetch;
}

/** A stored sale as the save answers it: with its identifier and bill number. */
export type SavedSale = StoredSaleRecord & { id: string; billNumber: string };

export type SendSaleOutcome =
  | { status: 'saved'; sale: SavedSale; body: SaleSubmission }
  /** The cashier declined to record tax collected at source: nothing was stored. */
  | { status: 'declined' }
  | { status: 'failed'; message: string };

/**
 * Only an answer naming the stored bill counts as saved: anything else (a second TCS question
 * after the confirmed resend, an answer without an identifier or a number) stored no bill
 * the cashier could print or find, so it is a failure.
 */
export function savedSaleOf(answer: unknown): SavedSale | null {
  if (!isRecord(answer) || answer.requiresTcsConfirm === true) return null;
  const id = presentText(answer.id);
  const billNumber = presentText(answer.billNumber);
  if (!id || !billNumber) return null;
  return { ...answer, id, billNumber };
}

/**
 * The sentence to show for a failed call: the cloud's refusal, or the device's own (the local
 * engine refuses with a plain error whose message is the sentence, such as the needs-internet
 * text offline); a network failure or anything else is the fallback.
 */
export function failureTextOf(error: unknown, fallback: string): string {
  if (isApiClientError(error) && error.message.trim() !== '') return error.message;
  if (error instanceof Error && error.name === 'Error' && error.message.trim() !== '') return error.message;
  return fallback;
}

export function saveFailureText(error: unknown): string {
  return failureTextOf(error, SAVE_FAILED_TEXT);
}

function request(input: SendSaleInput, body: SaleSubmission): { path: string; init: ApiRequestInit } {
  const base = invoiceKindApiBase(input.invoiceKind);
  const editId = presentText(input.editId);
  if (editId) return { path: `${base}/${encodeURIComponent(editId)}`, init: { method: 'PATCH', body: JSON.stringify(body) } };
  const headers: Record<string, string> = {};
  if (body.clientId) headers['Idempotency-Key'] = body.clientId;
  return { path: base, init: { method: 'POST', headers, body: JSON.stringify(body) } };
}

/**
 * Sends a new bill (POST with its Idempotency-Key) or an edit (PATCH), and settles the TCS
 * question: asked once, and on yes the same body (same client identifier) is sent again with
 * `confirmTcs`.
 */
export async function sendSale(input: SendSaleInput): Promise<SendSaleOutcome> {
  const fetch = input.fetch ?? apiFetch;
  let body = input.body;
  try {
    for (;;) {
      const { path, init } = request(input, body);
      const answer = await fetch<unknown>(path, init);
      const preview = body.confirmTcs ? null : tcsPreviewOf(answer);
      if (preview) {
        if (!(await input.confirm(tcsConfirmText(preview)))) return { status: 'declined' };
        body = { ...body, confirmTcs: true };
        continue;
      }
      const sale = savedSaleOf(answer);
      return sale ? { status: 'saved', sale, body } : { status: 'failed', message: SAVE_FAILED_TEXT };
    }
  } catch (error) {
    return { status: 'failed', message: saveFailureText(error) };
  }
}
