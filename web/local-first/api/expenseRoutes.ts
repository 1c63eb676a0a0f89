/** The shop's expenses offline: the ones pulled last and the ones recorded here, in the cloud's shapes. */
import { rupeesToPaise, toWholePaise } from '@/foundation/money';
import { cursorPage, idOf, isRecord, limitParam, param, textOf, timeOf, type LocalRecord, type LocalRequest } from './localRequest';

/** Tells the expenses page the answer is the device's own, its pending expenses already in it. */
export const DEVICE_ANSWER_SOURCE = 'offline';

function paiseText(record: LocalRecord): string {
  try {
    if (record.amountPaise !== undefined && record.amountPaise !== null) return toWholePaise(record.amountPaise as string).toString();
    return rupeesToPaise(record.amountRupees as string).toString();
  } catch {
    return '0';
  }
}

/** The day an expense belongs to: its date, else the India day it was made on. */
function dayOf(record: LocalRecord): string {
  const date = textOf(record.expenseDate);
  if (date && date.length >= 10) return date.slice(0, 10);
  const at = timeOf(record.createdAt);
  return at === null ? '' : new Date(at + 330 * 60_000).toISOString().slice(0, 10);
}

/** Category names by identifier, as the pulled expenses carry them. */
function knownCategories(rows: readonly LocalRecord[]): Map<string, string> {
  const names = new Map<string, string>();
  for (const row of rows) {
    const id = textOf(row.categoryId);
    const name = textOf(row.categoryName) ?? (isRecord(row.category) ? textOf(row.category.name) : textOf(row.category));
    if (id && name && !names.has(id)) names.set(id, name);
  }
  return names;
}

function expenseRow(record: LocalRecord, categories: Map<string, string>) {
  const categoryId = textOf(record.categoryId);
  const named = textOf(record.categoryName) ?? (isRecord(record.category) ? textOf(record.category.name) : textOf(record.category));
  const by = isRecord(record.createdBy) ? textOf(record.createdBy.name) : textOf(record.createdBy);
  const pending = record._pendingSync === true;
  return {
    id: idOf(record.id),
    expenseDate: dayOf(record) || null,
    title: textOf(record.title) ?? textOf(record.description) ?? 'Expense',
    categoryId,
    category: { name: named ?? (categoryId ? categories.get(categoryId) : undefined) ?? 'Uncategorised' },
    expenseType: record.expenseType === 'ONE_TIME' ? 'ONE_TIME' : 'DAILY',
    amountPaise: paiseText(record),
    createdBy: { name: by ?? (pending ? 'This device' : 'Shop') },
    createdAt: textOf(record.createdAt),
    _pendingSync: pending,
  };
}

function live(rows: readonly LocalRecord[]): LocalRecord[] {
  return rows.filter((row) => row.deleted !== true);
}

/** GET /shop/expenses: `from`/`to` (India days), `q` over title and category, newest first, 25 a page. */
export async function expensesPage(req: LocalRequest): Promise<unknown> {
  const stored = live(await req.rows('expenses'));
  const categories = knownCategories(stored);
  const from = param(req.params, 'from');
  const to = param(req.params, 'to');
  const query = param(req.params, 'q')?.toLowerCase();
  const rows = stored
    .map((record) => expenseRow(record, categories))
    .filter((row) => (!from || (row.expenseDate ?? '') >= from) && (!to || (row.expenseDate ?? '') <= to))
    .filter((row) => !query || `${row.title} ${row.category.name}`.toLowerCase().includes(query))
    // Newest day first, and within a day the latest entry first, as the cloud lists them.
    .sort((a, b) => (b.expenseDate ?? '').localeCompare(a.expenseDate ?? '') || (timeOf(b.createdAt) ?? 0) - (timeOf(a.createdAt) ?? 0));
  return { ...cursorPage(rows, req.params, limitParam(req.params, 25, 1, 100)), source: DEVICE_ANSWER_SOURCE };
}

/**
 * GET /shop/expenses/categories: the list the cloud gave last; before any, the categories this
 * device's expenses name.
 */
export async function expenseCategories(req: LocalRequest): Promise<unknown> {
  const kept = (await req.db.getMeta(req.orgId))?.expenseCategories;
  if (Array.isArray(kept) && kept.length > 0) return kept;
  return [...knownCategories(live(await req.rows('expenses')))].map(([id, name]) => ({ id, name })).sort((a, b) => a.name.localeCompare(b.name));
}
