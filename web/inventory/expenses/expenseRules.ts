import { formatINR } from '@/foundation/format';
import { paiseToRupeeText, rupeesToPaise, toWholePaise } from '@/foundation/money';

/** Payment methods of recurring expenses. */
export const RECURRING_PAYMENT_METHODS = ['CASH', 'UPI', 'BANK', 'CARD', 'CHEQUE', 'OTHER'] as const;
export type RecurringPaymentMethod = (typeof RECURRING_PAYMENT_METHODS)[number];

export interface ExpenseCategory {
  id: string;
  name: string;
}

export interface ExpenseRow {
  id: string;
  expenseDate: string | null;
  title: string;
  categoryId?: string | null;
  category: { name: string } | null;
  expenseType: 'DAILY' | 'ONE_TIME' | string;
  amountPaise: string;
  createdBy: { name: string } | null;
  createdAt?: string | null;
  _pendingSync?: boolean;
}

export interface ExpensePage {
  items: ExpenseRow[];
  nextCursor: string | null;
  hasMore: boolean;
}

export interface RecurringRule {
  id: string;
  name: string;
  categoryId: string;
  categoryName: string | null;
  monthlyAmountPaise: string;
  dueDay: number;
  startDate: string;
  endDate: string | null;
  reminderDaysBefore: number;
  paymentMethod: string;
  notes: string | null;
  isActive: boolean;
  nextDue: { periodLabel: string; dueLabel: string } | null;
}

export type OccurrenceStatus = 'UPCOMING' | 'PENDING' | 'PAID' | 'SKIPPED';
export type OccurrenceUrgency = 'overdue' | 'due-today' | 'due-soon' | 'upcoming' | 'paid' | 'skipped';

export interface Occurrence {
  id: string;
  name: string;
  periodLabel: string;
  categoryName: string | null;
  dueDate: string;
  status: OccurrenceStatus;
  urgency: OccurrenceUrgency;
  dueLabel: string;
  amountPaise: string;
  paidAmountPaise: string | null;
  paidAt: string | null;
  paymentMethod: string | null;
}

export interface RecurringTotals {
  monthlyCommitmentPaise: string;
  overdueCount: number;
  dueTodayCount: number;
  dueSoonCount: number;
}

export interface RecurringOverview {
  rules: RecurringRule[];
  upcoming: Occurrence[];
  pending: Occurrence[];
  history: Occurrence[];
  totals: RecurringTotals;
}

export interface ProfitFigures {
  revenuePaise: string;
  cogsPaise: string;
  grossProfitPaise: string;
  expensePaise: string;
  netProfitPaise: string;
  expensesByCategory: { name: string; totalPaise: string }[];
}

/** A day of the month with its English ordinal suffix: 1st, 2nd, 3rd, 4th, 11th, 21st, 22nd. */
export function dueDayOrdinal(day: number): string {
  const tens = day % 100;
  if (tens >= 11 && tens <= 13) return `${day}th`;
  const suffix = ({ 1: 'st', 2: 'nd', 3: 'rd' } as Record<number, string>)[day % 10] ?? 'th';
  return `${day}${suffix}`;
}

/** "₹25,000 · monthly · due every 5th · Rent". */
export function recurringRuleLine(rule: Pick<RecurringRule, 'monthlyAmountPaise' | 'dueDay' | 'categoryName'>): string {
  const parts = [formatINR(rule.monthlyAmountPaise), 'monthly', `due every ${dueDayOrdinal(rule.dueDay)}`];
  if (rule.categoryName) parts.push(rule.categoryName);
  return parts.join(' · ');
}

export type ProfitPeriod = 'today' | 'week' | 'month' | 'date' | 'range';
export type ProfitRange = { period: 'today' } | { from: string; to: string };

/** A "YYYY-MM-DD" day as a UTC date. */
function utcDay(key: string, shift = 0): Date {
  const [y = 1970, m = 1, d = 1] = key.split('-').map(Number);
  return new Date(Date.UTC(y, m - 1, d + shift));
}

function shiftDays(key: string, days: number): string {
  return utcDay(key, days).toISOString().slice(0, 10);
}

/**
 * The days the profit report asks for. The period ends today except for one chosen day and a
 * range; a week starts on Monday (on a Sunday, the Monday six days before).
 */
export function profitReportRange(
  period: ProfitPeriod,
  todayKey: string,
  chosen: { date?: string; from?: string; to?: string } = {},
): ProfitRange {
  switch (period) {
    case 'today':
      return { period: 'today' };
    case 'week': {
      const weekday = utcDay(todayKey).getUTCDay();
      return { from: shiftDays(todayKey, -((weekday + 6) % 7)), to: todayKey };
    }
    case 'date': {
      const day = chosen.date || todayKey;
      return { from: day, to: day };
    }
    case 'range':
      return { from: chosen.from || `${todayKey.slice(0, 8)}01`, to: chosen.to || todayKey };
    default:
      return { from: `${todayKey.slice(0, 8)}01`, to: todayKey };
  }
}

/** The query of the profit call. */
export function profitQuery(range: ProfitRange): string {
  return 'period' in range ? 'period=today' : `from=${range.from}&to=${range.to}`;
}

/** Paise as an amount box shows them: "25000", "10.5". */
function amountBoxText(paise: string): string {
  return paiseToRupeeText(toWholePaise(paise)).replace(/\.00$/, '').replace(/(\.\d)0$/, '$1');
}

function isPositiveAmount(text: string): boolean {
  const trimmed = text.trim();
  if (!/^\d*\.?\d+$|^\d+\.$/.test(trimmed)) return false;
  return rupeesToPaise(trimmed) > 0n;
}

export interface OneTimeDraft {
  categoryId: string;
  title: string;
  amount: string;
  expenseDate: string;
  expenseType: 'DAILY' | 'ONE_TIME';
}

/** The first problem of a one-time expense, in the order the form checks them. */
export function oneTimeProblem(draft: OneTimeDraft): string | null {
  if (!draft.categoryId) return 'Select a category';
  if (!draft.title.trim()) return 'Enter expense title';
  if (!isPositiveAmount(draft.amount)) return 'Enter a valid amount';
  return null;
}

export function oneTimeRequest(draft: OneTimeDraft) {
  return {
    categoryId: draft.categoryId,
    expenseDate: draft.expenseDate,
    title: draft.title.trim(),
    amountRupees: draft.amount.trim(),
    expenseType: draft.expenseType,
  };
}

export interface RuleDraft {
  name: string;
  amount: string;
  categoryId: string;
  dueDay: string;
  reminderDaysBefore: string;
  startDate: string;
  endDate: string;
  paymentMethod: string;
  notes: string;
}

export function newRuleDraft(todayKey: string, categoryId = ''): RuleDraft {
  return { name: '', amount: '', categoryId, dueDay: '5', reminderDaysBefore: '3', startDate: todayKey, endDate: '', paymentMethod: 'CASH', notes: '' };
}

export function ruleDraftOf(rule: RecurringRule): RuleDraft {
  return {
    name: rule.name,
    amount: amountBoxText(rule.monthlyAmountPaise),
    categoryId: rule.categoryId,
    dueDay: String(rule.dueDay),
    reminderDaysBefore: String(rule.reminderDaysBefore),
    startDate: rule.startDate,
    endDate: rule.endDate ?? '',
    paymentMethod: rule.paymentMethod,
    notes: rule.notes ?? '',
  };
}

export function ruleProblem(draft: RuleDraft): string | null {
  if (!draft.name.trim()) return 'Give this expense a name, e.g. Shop Rent';
  if (!draft.categoryId) return 'Pick a category';
  if (!isPositiveAmount(draft.amount)) return 'Enter a valid amount';
  return null;
}

function wholeOr(text: string, fallback: number, lo: number, hi: number): number {
  const value = Number.parseInt(text.trim(), 10);
  if (!Number.isFinite(value)) return fallback;
  return Math.min(hi, Math.max(lo, value));
}

/** The rule request: a blank due day is the 1st, a blank reminder none. */
export function ruleRequest(draft: RuleDraft) {
  return {
    name: draft.name.trim(),
    categoryId: draft.categoryId,
    monthlyAmountRupees: draft.amount.trim(),
    dueDay: wholeOr(draft.dueDay, 1, 1, 31),
    startDate: draft.startDate,
    endDate: draft.endDate || null,
    reminderDaysBefore: wholeOr(draft.reminderDaysBefore, 0, 0, 30),
    paymentMethod: draft.paymentMethod || 'CASH',
    notes: draft.notes.trim() || null,
  };
}

export interface PayDraft {
  amount: string;
  paidAt: string;
  paymentMethod: string;
  notes: string;
}

export function payDraftOf(occurrence: Occurrence, todayKey: string): PayDraft {
  return { amount: amountBoxText(occurrence.amountPaise), paidAt: todayKey, paymentMethod: occurrence.paymentMethod || 'CASH', notes: '' };
}

/** The pay action; a cleared amount is left out, so the due amount is paid. */
export function payRequest(occurrenceId: string, draft: PayDraft) {
  const amount = draft.amount.trim();
  return {
    occurrenceId,
    action: 'pay' as const,
    ...(amount ? { paidAmountRupees: amount } : {}),
    paymentMethod: draft.paymentMethod,
    paidAt: draft.paidAt,
    notes: draft.notes.trim(),
  };
}

/** The sentence above the recurring lists when something is overdue or due today. */
export function recurringAlertText(totals: Pick<RecurringTotals, 'overdueCount' | 'dueTodayCount'>): string | null {
  if (totals.overdueCount <= 0 && totals.dueTodayCount <= 0) return null;
  let text = '';
  if (totals.dueTodayCount > 0) text += `${totals.dueTodayCount} ${totals.dueTodayCount === 1 ? 'payment is' : 'payments are'} due today. `;
  if (totals.overdueCount > 0) text += `${totals.overdueCount} ${totals.overdueCount === 1 ? 'payment is' : 'payments are'} past due. `;
  return `${text}Mark each month paid as it happens — future months stay pending on their own.`;
}

/** Whether the summary panel shows: something pending or upcoming, or an overdue count. */
export function showsRecurringSummary(overview: Pick<RecurringOverview, 'pending' | 'upcoming' | 'totals'> | undefined): boolean {
  if (!overview) return false;
  return overview.pending.length > 0 || overview.upcoming.length > 0 || overview.totals.overdueCount > 0;
}

/** "<period> · <category> · due <day and short month>". */
export function occurrenceLine(occurrence: Occurrence): string {
  const due = utcDay(occurrence.dueDate);
  const month = due.toLocaleString('en-IN', { month: 'short', timeZone: 'UTC' });
  return [occurrence.periodLabel, occurrence.categoryName, `due ${due.getUTCDate()} ${month}`].filter(Boolean).join(' · ');
}

/** The sum of the amounts of a list of expenses, in paise. */
export function expensesTotalPaise(rows: readonly Pick<ExpenseRow, 'amountPaise'>[]): bigint {
  return rows.reduce((sum, row) => sum + toWholePaise(row.amountPaise), 0n);
}
