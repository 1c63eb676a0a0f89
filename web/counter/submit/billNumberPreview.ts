import { apiFetch, getActiveBranchId, getActiveOrganizationId, getLocalApi } from '@/foundation/api';
import { invoiceKindApiBase } from '@/counter/invoice';
import { isRecord, presentText } from '@/counter/storedFields';
import type { ShopInvoiceKind } from '@/counter/settings';
import { peekLocalBillNumber } from '@/local-first';

export const BILL_NUMBER_PREVIEW_CACHE_MS = 30_000;

const cache = new Map<string, { at: number; value: Promise<string | null> }>();

export interface BillNumberPreviewOptions {
  invoiceKind: ShopInvoiceKind;
  /** The chosen sales staff, else the cashier's own staff identifier. */
  staffId?: string | null;
  now?: () => number;
  fetch?: typeof apiFetch;
  /** Inside the shell bills are numbered on the device: its next number is the one to show. */
  localNumber?: (orgId: string, kind: ShopInvoiceKind) => Promise<string>;
}

/** Forgets the cached numbers, as after a save (the next number has moved on). */
export function forgetBillNumberPreviews(): void {
  cache.clear();
}

async function cloudPreview(fetch: typeof apiFetch, kind: ShopInvoiceKind, staffId: string | null): Promise<string | null> {
  const query = staffId ? `?staffId=${encodeURIComponent(staffId)}` : '';
  const answer = await fetch<unknown>(`${invoiceKindApiBase(kind)}/counter${query}`);
  return isRecord(answer) ? presentText(answer.previewNumber) : null;
}

/**
 * The number the next bill will carry ("Next bill #"), or null when it cannot be known (offline
 * in a plain browser, a refusal). Never takes the number: it is only read.
 */
export async function fetchBillNumberPreview(options: BillNumberPreviewOptions): Promise<string | null> {
  const orgId = getActiveOrganizationId();
  if (!orgId) return null;
  if (getLocalApi().keepsLocalStore()) {
    const local = options.localNumber ?? ((org: string, kind: ShopInvoiceKind) => peekLocalBillNumber(org, kind));
    return local(orgId, options.invoiceKind).catch(() => null);
  }
  const staffId = presentText(options.staffId);
  const key = [orgId, getActiveBranchId() ?? '', options.invoiceKind, staffId ?? ''].join('|');
  const now = (options.now ?? Date.now)();
  const hit = cache.get(key);
  if (hit && now - hit.at < BILL_NUMBER_PREVIEW_CACHE_MS) return hit.value;
  const value = cloudPreview(options.fetch ?? apiFetch, options.invoiceKind, staffId).catch(() => {
    cache.delete(key);
    return null;
  });
  cache.set(key, { at: now, value });
  return value;
}
