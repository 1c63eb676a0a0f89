import { toDecimal } from '@/foundation/money';

/** At this grand total (rupees) or above, posting asks for the purchase date as DDMM. */
export const LARGE_PURCHASE_RUPEES = 100_000;

export function requiresLargePurchaseConfirm(grandTotalRupees: number | string): boolean {
  try {
    return toDecimal(grandTotalRupees).gte(LARGE_PURCHASE_RUPEES);
  } catch {
    return false;
  }
}

/** The purchase date as noon local time of its YYYY-MM-DD part (so no time zone moves the day). */
export function purchaseDateForConfirm(purchaseDate: string): Date | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(purchaseDate);
  if (!match) return null;
  const at = new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]), 12, 0, 0);
  return Number.isNaN(at.getTime()) ? null : at;
}

/** The day and month of the purchase date, two digits each ("0509" for 5 September). */
export function expectedDdMmConfirm(purchaseDate: string): string {
  const at = purchaseDateForConfirm(purchaseDate);
  if (!at) return '';
  return `${String(at.getDate()).padStart(2, '0')}${String(at.getMonth() + 1).padStart(2, '0')}`;
}

/** What the DDMM box keeps of a typed text: digits only, at most four. */
export function sanitizeDdMmInput(text: string): string {
  return text.replace(/\D/g, '').slice(0, 4);
}

/** The date as the confirmation names it ("5 Sept 2026"). */
export function confirmDateLabel(purchaseDate: string): string {
  const at = purchaseDateForConfirm(purchaseDate);
  return at ? at.toLocaleDateString('en-IN', { day: 'numeric', month: 'short', year: 'numeric' }) : purchaseDate;
}

/**
 * Null when the typed DDMM matches the purchase date; the sentence shown when four digits
 * differ; an empty string while fewer than four are typed (posting stays disabled then too).
 */
export function validateDdMmConfirm(typed: string, purchaseDate: string): string | null {
  const digits = sanitizeDdMmInput(typed);
  if (digits.length < 4) return '';
  if (digits === expectedDdMmConfirm(purchaseDate)) return null;
  return `Must match purchase date (${confirmDateLabel(purchaseDate)})`;
}

/** Lines that will become new products: those not linked to a stock variant. */
export function findNewProductLines<T extends { inventoryItemId?: string | null }>(lines: readonly T[]): T[] {
  return lines.filter((line) => !line.inventoryItemId);
}
