import { readJsonObject, removeKey, writeJson } from '@/foundation/session/webStorage';
import type { CartLine } from './cartLine';

/** A draft older than this is thrown away instead of restored. */
export const INVOICE_DRAFT_MAX_AGE_MS = 1_800_000;
/** The draft is written this long after the last change. */
export const INVOICE_DRAFT_SAVE_DELAY_MS = 300;
export const DRAFT_RESTORED_TEXT = 'Draft restored — continue billing where you left off';

export function invoiceDraftKey(orgId: string): string {
  return `shop-invoice-draft:${orgId}`;
}

/** What a bill in progress keeps across a reload. */
export interface InvoiceDraft {
  customerName: string;
  customerPhone: string;
  customerGstin: string;
  selectedCustomerId: string | null;
  salesBoyName: string;
  cart: CartLine[];
  discountMode: string;
  discountRupees: string;
  discountPercent: string;
  taxRatePercent: string;
  paymentMethod: string;
  paidRupees: string;
  cashReceivedRupees: string;
  selectedOfferId: string | null;
  offerSelectionSettled: boolean;
  savedAt: number;
  /** The client identifier this bill is saved under: a draft whose bill is stored is not offered again. */
  clientId: string | null;
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : typeof value === 'number' && Number.isFinite(value) ? String(value) : '';
}

function textOrNull(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

/** Only lines a bill can carry come back: an id, a name, a finite quantity and price. */
export function readDraftCart(value: unknown): CartLine[] {
  if (!Array.isArray(value)) return [];
  return value.filter((line): line is CartLine => {
    if (typeof line !== 'object' || line === null) return false;
    const row = line as Record<string, unknown>;
    return (
      typeof row.id === 'string' &&
      typeof row.name === 'string' &&
      typeof row.qty === 'number' &&
      Number.isFinite(row.qty) &&
      typeof row.priceRupees === 'number' &&
      Number.isFinite(row.priceRupees)
    );
  });
}

export function readInvoiceDraft(value: Record<string, unknown>): InvoiceDraft {
  return {
    customerName: text(value.customerName),
    customerPhone: text(value.customerPhone),
    customerGstin: text(value.customerGstin),
    selectedCustomerId: textOrNull(value.selectedCustomerId),
    salesBoyName: text(value.salesBoyName),
    cart: readDraftCart(value.cart),
    discountMode: text(value.discountMode),
    discountRupees: text(value.discountRupees),
    discountPercent: text(value.discountPercent),
    taxRatePercent: text(value.taxRatePercent),
    paymentMethod: text(value.paymentMethod),
    paidRupees: text(value.paidRupees),
    cashReceivedRupees: text(value.cashReceivedRupees),
    selectedOfferId: textOrNull(value.selectedOfferId),
    offerSelectionSettled: value.offerSelectionSettled === true,
    savedAt: typeof value.savedAt === 'number' && Number.isFinite(value.savedAt) ? value.savedAt : 0,
    clientId: textOrNull(value.clientId),
  };
}

/** Stores the draft; a draft with an empty cart removes the stored one instead. */
export function writeInvoiceDraft(orgId: string, draft: InvoiceDraft): void {
  if (draft.cart.length === 0) removeInvoiceDraft(orgId);
  else writeJson('local', invoiceDraftKey(orgId), draft);
}

export function removeInvoiceDraft(orgId: string): void {
  removeKey('local', invoiceDraftKey(orgId));
}

/**
 * The stored draft when it is younger than 30 minutes and has lines; an older or empty one is
 * deleted and nothing comes back.
 */
export function takeRestorableInvoiceDraft(orgId: string, now: number = Date.now()): InvoiceDraft | null {
  const stored = readJsonObject('local', invoiceDraftKey(orgId));
  if (!stored) return null;
  const draft = readInvoiceDraft(stored);
  const age = now - draft.savedAt;
  if (draft.cart.length === 0 || !(age >= 0 && age < INVOICE_DRAFT_MAX_AGE_MS)) {
    removeInvoiceDraft(orgId);
    return null;
  }
  return draft;
}

export const SCAN_ADD_ITEM_KEY = 'tessaron:scan-add-item';
export const ADDED_FROM_SCAN_TEXT = 'Added from scan';

/** The line the scan page handed over, removed from session storage as it is taken. */
export function takeScanHandOffLine(): CartLine | null {
  const stored = readJsonObject('session', SCAN_ADD_ITEM_KEY);
  removeKey('session', SCAN_ADD_ITEM_KEY);
  if (!stored) return null;
  const [line] = readDraftCart([{ id: 'scan', ...stored }]);
  return line ?? null;
}
