import { readText, writeText } from '@/foundation/session/webStorage';

/** This tab's last saved bill, so the counter can offer to print or share it again. */
export const LAST_COMPLETED_BILL_KEY = 'ts-last-completed-bill-id';

// A refused session storage only loses the shortcut; the bill itself is saved.
export function writeLastCompletedBillId(id: string): void {
  writeText('session', LAST_COMPLETED_BILL_KEY, id);
}

export function readLastCompletedBillId(): string | null {
  return readText('session', LAST_COMPLETED_BILL_KEY) || null;
}
