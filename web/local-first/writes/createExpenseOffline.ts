import { resolveUserError } from '@/foundation/errors';
import { rupeesToPaise, toWholePaise } from '@/foundation/money';
import { isRecord, textOf } from '../api/localRequest';
import { createRecordOffline } from './createRecordOffline';
import { writeContext } from './writeContext';

/** How close in time two equal expenses must be to count as one entered twice. */
export const LIKELY_REPEAT_WINDOW_MS = 10 * 60_000;

function paiseOf(record: Record<string, unknown>): bigint | null {
  try {
    if (record.amountPaise !== undefined && record.amountPaise !== null) return toWholePaise(record.amountPaise as string);
    return rupeesToPaise(record.amountRupees as string);
  } catch {
    return null;
  }
}

/**
 * Whether a new expense repeats one recorded moments ago: the same category, title (case
 * ignored), amount and date, made within ten minutes. The cloud refuses such a repeat; inside
 * the shell the device answers first, so it checks the same rule over its own expenses.
 */
export function isLikelyRepeatExpense(existing: readonly unknown[], request: Record<string, unknown>, nowMs: number): boolean {
  const title = textOf(request.title)?.toLowerCase();
  const paise = paiseOf(request);
  if (!title || paise === null) return false;
  return existing.some((row) => {
    if (!isRecord(row) || row.deleted === true) return false;
    const at = Date.parse(String(row.createdAt ?? ''));
    if (!Number.isFinite(at) || Math.abs(nowMs - at) > LIKELY_REPEAT_WINDOW_MS) return false;
    return (
      textOf(row.categoryId) === textOf(request.categoryId) &&
      textOf(row.expenseDate) === textOf(request.expenseDate) &&
      textOf(row.title)?.toLowerCase() === title &&
      paiseOf(row) === paise
    );
  });
}

/** An expense recorded on the device and queued as "expense.create"; answers its identifier. */
export async function createExpenseOffline(orgId: string, request: Record<string, unknown>): Promise<string> {
  const context = writeContext();
  const clientId = textOf(request.clientId);
  const existing = await context.db.getAll<unknown>('expenses', orgId);
  const sameRequest = clientId !== null && existing.some((row) => isRecord(row) && row.id === clientId);
  if (!sameRequest && isLikelyRepeatExpense(existing, request, context.now())) throw new Error(resolveUserError({ code: 'DUPLICATE_EXPENSE' }));
  return createRecordOffline('expenses', 'expense.create', orgId, request);
}

/** This device's expenses the cloud does not have yet, as they were recorded. */
export async function pendingLocalExpenses(orgId: string): Promise<Record<string, unknown>[]> {
  const rows = await writeContext().db.getAll<unknown>('expenses', orgId);
  return rows.filter(isRecord).filter((row) => row._pendingSync === true);
}

/** Keeps the shop's expense categories as the cloud listed them, so the form offers them offline. */
export async function rememberExpenseCategories(orgId: string, categories: readonly { id: string; name: string }[]): Promise<void> {
  const kept = categories.map(({ id, name }) => ({ id, name }));
  await writeContext().db.updateMeta(orgId, (meta) => (meta ? { ...meta, expenseCategories: kept } : null));
}
