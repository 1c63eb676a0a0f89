/** Session storage key of the purchase being entered: one key per purchase, kept only for resends. */
export const PURCHASE_IDEMPOTENCY_SESSION_KEY = 'dravelle:purchase:idempotency-key';
const CONTENT_KEY = `${PURCHASE_IDEMPOTENCY_SESSION_KEY}:content`;

type KeyStorage = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

function randomBase36(length: number): string {
  const bytes = new Uint8Array(length);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (byte) => (byte % 36).toString(36)).join('');
}

export function newPurchaseIdempotencyKey(now: number = Date.now()): string {
  return `purchase-${now}-${randomBase36(8)}`;
}

/**
 * The key for sending this content. A retry of unchanged content (after a lost answer) keeps
 * the stored key; changed content is another purchase and gets a new key, so a second bill
 * typed in the same tab is never taken for a repeat of the first.
 */
export function purchaseKeyFor(storage: KeyStorage, content: string): string {
  const stored = storage.getItem(PURCHASE_IDEMPOTENCY_SESSION_KEY);
  if (stored && storage.getItem(CONTENT_KEY) === content) return stored;
  const key = newPurchaseIdempotencyKey();
  storage.setItem(PURCHASE_IDEMPOTENCY_SESSION_KEY, key);
  storage.setItem(CONTENT_KEY, content);
  return key;
}

/** Forgets the key once its purchase is saved, so the next purchase starts afresh. */
export function clearPurchaseKey(storage: KeyStorage): void {
  storage.removeItem(PURCHASE_IDEMPOTENCY_SESSION_KEY);
  storage.removeItem(CONTENT_KEY);
}
