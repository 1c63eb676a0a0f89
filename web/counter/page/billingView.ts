import type { BillingView } from '@/counter/customer';

export type { BillingView };

/** The view this device used last. */
export const BILLING_VIEW_STORAGE_KEY = 'tessaron:invoice-billing-view';

function asView(value: unknown): BillingView | null {
  return value === 'counter' || value === 'full' ? value : null;
}

/** The view a page opens with: the address's `mode`, else this device's last, else the shop's default, else the full view. */
export function resolveBillingView(input: { mode: string | null | undefined; stored: string | null | undefined; orgDefault: string | null | undefined }): BillingView {
  return asView(input.mode) ?? asView(input.stored) ?? asView(input.orgDefault) ?? 'full';
}

export function readStoredBillingView(storage: Pick<Storage, 'getItem'> | null = safeStorage()): string | null {
  try {
    return storage?.getItem(BILLING_VIEW_STORAGE_KEY) ?? null;
  } catch {
    return null;
  }
}

export function storeBillingView(view: BillingView, storage: Pick<Storage, 'setItem'> | null = safeStorage()): void {
  try {
    storage?.setItem(BILLING_VIEW_STORAGE_KEY, view);
  } catch {
    // A private window keeps the view for this page only.
  }
}

function safeStorage(): Storage | null {
  try {
    return typeof window === 'undefined' ? null : window.localStorage;
  } catch {
    return null;
  }
}
