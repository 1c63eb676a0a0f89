/**
 * Keeps one bill from printing twice: a second request while it prints, or within a few
 * seconds after, is skipped.
 */
const printing = new Set<string>();
const finishedAt = new Map<string, number>();

export const PRINT_DEDUPE_MS = 4000;

export interface ReceiptPrintKeyInput {
  billNumber?: string | null;
  totalPaise?: string | number | bigint | null;
  duplicateCopy?: boolean;
  scope?: string;
}

export function buildReceiptPrintKey({ billNumber, totalPaise, duplicateCopy, scope = 'receipt' }: ReceiptPrintKeyInput): string {
  const number = (billNumber ?? '').trim() || 'draft';
  const total = totalPaise === null || totalPaise === undefined || String(totalPaise) === '' ? '0' : String(totalPaise);
  return `${scope}:${number}:${total}:${duplicateCopy ? 'duplicate' : 'original'}`;
}

export type PrintGuardOutcome<T> = { status: 'ran'; value: T } | { status: 'skipped'; reason: 'in_flight' | 'dedupe' };

export async function withPrintGuard<T>(
  key: string,
  task: () => Promise<T>,
  { dedupeMs = PRINT_DEDUPE_MS, bypassDedupe = false }: { dedupeMs?: number; bypassDedupe?: boolean } = {},
): Promise<PrintGuardOutcome<T>> {
  if (printing.has(key)) return { status: 'skipped', reason: 'in_flight' };
  const last = finishedAt.get(key);
  if (!bypassDedupe && last !== undefined && Date.now() - last < dedupeMs) return { status: 'skipped', reason: 'dedupe' };
  printing.add(key);
  try {
    const value = await task();
    finishedAt.set(key, Date.now());
    return { status: 'ran', value };
  } finally {
    printing.delete(key);
  }
}

/** Forgets every guarded bill; for tests. */
export function resetPrintGuard(): void {
  printing.clear();
  finishedAt.clear();
}
