import { isStockConflictError } from '../sync/syncErrorTexts';
import type { OutboxRow } from './outboxRow';

/** Groups of the Storage & Sync recovery list, in the order the page shows them. */
export const OUTBOX_ERROR_CLASSES = ['stock', 'bill', 'attendance', 'tcs', 'other'] as const;
export type OutboxErrorClass = (typeof OUTBOX_ERROR_CLASSES)[number];

const LABELS: Record<OutboxErrorClass, string> = {
  stock: 'Stock conflicts',
  bill: 'Bill numbers',
  attendance: 'Attendance',
  tcs: 'TCS / tax',
  other: 'Other',
};

const ATTENDANCE_KINDS = ['attendance.check_in', 'attendance.check_out', 'attendance.correct'];
const STOCK_KINDS = ['sale.create', 'return.create', 'stock.adjust'];

/** Which group a failed row belongs to: the first rule that matches. */
export function classifyOutboxErrorClass(row: Pick<OutboxRow, 'kind' | 'lastError'>): OutboxErrorClass {
  const kind = String(row.kind ?? '').trim().toLowerCase();
  const rawError = typeof row.lastError === 'string' ? row.lastError : '';
  const error = rawError.toLowerCase();
  if (ATTENDANCE_KINDS.includes(kind) || error.includes('attendance') || error.includes('previousjson')) return 'attendance';
  if (kind.includes('bill') || ['bill number', 'bill counter', 'shopbillcounter'].some((t) => error.includes(t))) return 'bill';
  if (isStockConflictError({ message: rawError })) return 'stock';
  if (STOCK_KINDS.includes(kind) && (error.includes('stock') || error.includes('inventory'))) return 'stock';
  if (error.includes('tcs')) return 'tcs';
  return 'other';
}

export function outboxErrorClassLabel(cls: OutboxErrorClass): string {
  return LABELS[cls];
}
