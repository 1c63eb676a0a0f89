/** This tab's last saved bill, so the counter can offer to print or share it again. */
export const LAST_COMPLETED_BILL_KEY = 'ts-last-completed-bill-id';

function session(): Storage | null {
  try {
    return typeof window === 'undefined' ? null : window.sessionStorage;
  } catch {
    return null;
  }
}

export function writeLastCompletedBillId(id: string): void {
  try {
    session()?.setItem(LAST_COMPLETED_BILL_KEY, id);
  } catch {
    // A refused session storage only loses the shortcut; the bill itself is saved.
  }
}

export function readLastCompletedBillId(): string | null {
  try {
    return session()?.getItem(LAST_COMPLETED_BILL_KEY) || null;
  } catch {
    return null;
  }
}
