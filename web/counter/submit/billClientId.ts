/**
 * A bill's client identifier: a random UUID, or "sale-" and the time in milliseconds where the
 * browser offers none. It names the bill for the cloud and the device alike (its client
 * identifier and its Idempotency-Key), so a save repeated after a lost answer is the same bill.
 */
export function newBillClientId(now: () => number = Date.now): string {
  const uuid = globalThis.crypto?.randomUUID;
  if (typeof uuid === 'function') return uuid.call(globalThis.crypto);
  return `sale-${now()}`;
}
