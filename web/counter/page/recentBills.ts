import { buildCursorListUrl } from '@/foundation/api';
import { formatINR } from '@/foundation/format';
import { invoiceKindApiBase, saleItemsOf, type StoredSaleRecord } from '@/counter/invoice';
import { isRecord, presentText } from '@/counter/storedFields';

export const RECENT_BILLS_LIMIT = 15;

export const RECENT_BILLS_TEXTS = {
  invoicesTitle: 'Recent invoices',
  billsTitle: 'Recent bills',
  loadMore: 'Load more',
  failed: 'Could not load bills.',
  empty: 'No bills yet.',
  viewAll: 'View all invoices',
} as const;

export interface RecentBillEntry {
  id: string;
  billNumber: string;
  customer: string | null;
  /** "3 items", or "5 pcs · 2 lines" when quantities differ from the line count. */
  countText: string | null;
  /** The first two lines as "<name> (<size or variant>) ×<qty>", then "+<n> more". */
  lineTexts: string[];
  total: string | null;
  createdAt: string | null;
}

export interface RecentBillsPage {
  entries: RecentBillEntry[];
  nextCursor: string | null;
  hasMore: boolean;
}

export function recentBillsUrl(kind: 'TAX' | 'RETAIL', options: { cashierToday: boolean; cursor?: string | null }): string {
  return buildCursorListUrl(invoiceKindApiBase(kind), { limit: RECENT_BILLS_LIMIT, cashierToday: options.cashierToday ? 1 : undefined }, options.cursor);
}

function qtyText(qty: number): string {
  return Number.isInteger(qty) ? String(qty) : String(Math.round(qty * 1000) / 1000);
}

/** One row of the kind's list as the menu shows it. */
export function recentBillEntry(row: StoredSaleRecord): RecentBillEntry | null {
  const id = presentText(row.id);
  if (!id) return null;
  const lines = saleItemsOf(row);
  const pieces = lines.reduce((sum, line) => sum + (Number.isFinite(line.qty) ? line.qty : 0), 0);
  let countText: string | null = null;
  if (lines.length > 0) countText = pieces === lines.length ? `${lines.length} items` : `${qtyText(pieces)} pcs · ${lines.length} lines`;
  const lineTexts = lines.slice(0, 2).map((line) => {
    const detail = presentText(line.size) ?? presentText(line.variantLabel);
    return `${line.name}${detail ? ` (${detail})` : ''} ×${qtyText(line.qty)}`;
  });
  if (lines.length > 2) lineTexts.push(`+${lines.length - 2} more`);
  const paise = presentText(row.totalPaise);
  return {
    id,
    billNumber: presentText(row.billNumber) ?? id,
    customer: presentText(row.customerName),
    countText,
    lineTexts,
    total: paise && /^-?\d+$/.test(paise) ? formatINR(paise) : null,
    createdAt: presentText(row.createdAt),
  };
}

/** The list answer (a cursor page, or a bare list) as menu entries. */
export function readRecentBillsPage(answer: unknown): RecentBillsPage {
  const rows = Array.isArray(answer) ? answer : isRecord(answer) && Array.isArray(answer.items) ? answer.items : [];
  const entries = rows.filter(isRecord).map((row) => recentBillEntry(row as StoredSaleRecord)).filter((entry): entry is RecentBillEntry => entry !== null);
  const nextCursor = isRecord(answer) ? presentText(answer.nextCursor) : null;
  const hasMore = isRecord(answer) && answer.hasMore === true && nextCursor !== null;
  return { entries, nextCursor, hasMore };
}

/** "16 Dec, 9:05 am" in the shop's zone. */
export function recentBillDate(iso: string | null, zone: string): string {
  if (!iso) return '';
  const at = new Date(iso);
  if (Number.isNaN(at.getTime())) return '';
  return new Intl.DateTimeFormat('en-IN', { day: 'numeric', month: 'short', hour: 'numeric', minute: '2-digit', timeZone: zone }).format(at);
}
