/**
 * A counter raised whenever a session ends on this device (sign-out, or the cloud refusing the
 * stored tokens). Work that started before (a start-up read, a token refresh) compares it before it
 * writes anything back, so a late answer never brings an ended session back.
 */
let epoch = 0;

export function currentSessionEpoch(): number {
  return epoch;
}

export function endSessionEpoch(): void {
  epoch += 1;
}
