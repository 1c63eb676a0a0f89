import { sanitizeRupeeInput } from '@/foundation/money';

/** An expense of a project, as the expense list hands it out. */
export interface ProjectExpense {
  id: string;
  description: string | null;
  amountPaise: string;
  expenseDate: string | null;
  createdAt: string;
  createdBy: { id: string; name?: string | null } | null;
  vendor: { name: string } | null;
  allocations?: { amountPaise?: string; payment?: { paidBy?: { name?: string | null } | null } | null }[];
  isEdited?: boolean;
}

/** One's latest expense may be edited for a day after it was made. */
export const EXPENSE_EDIT_WINDOW_MS = 86_400_000;

/** The expense the user may still edit: their newest by creation time, at most a day old. */
export function newestOwnExpenseId(expenses: readonly ProjectExpense[], userId: string | null, nowMs: number): string | null {
  if (!userId) return null;
  let newest: ProjectExpense | null = null;
  for (const e of expenses) {
    if (e.createdBy?.id !== userId) continue;
    if (!newest || Date.parse(e.createdAt) > Date.parse(newest.createdAt)) newest = e;
  }
  if (!newest) return null;
  const age = nowMs - Date.parse(newest.createdAt);
  return age >= 0 && age <= EXPENSE_EDIT_WINDOW_MS ? newest.id : null;
}

export interface ExpenseDraft {
  description: string;
  amount: string;
  expenseDate: string;
}

/** The first problem of an expense's fields, in the order the form checks them. */
export function expenseDraftProblem(draft: ExpenseDraft, descriptionMissing = 'Please fill in reason for payment'): string | null {
  if (draft.description.trim() === '') return descriptionMissing;
  const amount = draft.amount.trim();
  if (amount === '') return 'Please enter an amount';
  if (!/^\d+(\.\d+)?$/.test(amount) || sanitizeRupeeInput(amount) !== amount) return 'Please enter a valid amount';
  if (Number(amount) <= 0) return 'Amount must be greater than zero';
  if (!/^\d{4}-\d{2}-\d{2}$/.test(draft.expenseDate)) return 'Please select a date';
  return null;
}

/** Vendor names compared as people type them: trimmed, blank runs collapsed, lower case. */
export function normalizeVendorName(name: string): string {
  return name.trim().replace(/\s+/g, ' ').toLowerCase();
}

export interface VendorOption {
  id: string;
  name: string;
}

/** One vendor per normalised name, the first kept. */
export function uniqueVendors<T extends VendorOption>(vendors: readonly T[]): T[] {
  const seen = new Set<string>();
  return vendors.filter((v) => {
    const key = normalizeVendorName(v.name);
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

/** What the picker offers for the typed text: at most 20 matches, and the exact match if any. */
export function matchVendors<T extends VendorOption>(vendors: readonly T[], typed: string): { matches: T[]; exact: T | null; normalized: string } {
  const normalized = normalizeVendorName(typed);
  const matches = vendors.filter((v) => normalizeVendorName(v.name).includes(normalized)).slice(0, 20);
  const exact = vendors.find((v) => normalizeVendorName(v.name) === normalized) ?? null;
  return { matches, exact, normalized };
}
