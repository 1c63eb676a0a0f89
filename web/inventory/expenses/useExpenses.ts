'use client';

import { useEffect, useState } from 'react';
import { useInfiniteQuery, useQuery, useQueryClient } from '@tanstack/react-query';
import { apiFetch, getLocalApi, queryKeys } from '@/foundation/api';
import { orgTodayKey } from '@/foundation/format';
import { hasPermission } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { rupeesToPaise } from '@/foundation/money';
// The device's write module itself, not the package front: the package's answers read the
// counter, which reads the inventory package, which holds this page.
import { pendingLocalExpenses, rememberExpenseCategories } from '@/local-first/writes/createExpenseOffline';
import { DEVICE_ANSWER_SOURCE } from '@/local-first/api/expenseRoutes';
import { profitQuery, type ExpenseCategory, type ExpensePage, type ExpenseRow, type ProfitFigures, type ProfitRange, type RecurringOverview } from './expenseRules';

export const EXPENSES_PATH = '/api/v1/shop/expenses';
export const RECURRING_PATH = '/api/v1/shop/expenses/recurring';
export const PAGE_SIZE = 25;

function useOrgId(): string {
  return useAuthStore((s) => s.activeOrganizationId) ?? '';
}

/** The shop's calendar day, taken again every minute so a list follows midnight. */
export function useShopToday(): string {
  const zone = useAuthStore((s) => s.timezone);
  const [, setTick] = useState(0);
  useEffect(() => {
    const timer = window.setInterval(() => setTick((n) => n + 1), 60_000);
    return () => window.clearInterval(timer);
  }, []);
  return orgTodayKey(zone);
}

export function useCanManageExpenses(): boolean {
  return hasPermission(useAuthStore((s) => s.role), 'shop.expense.manage');
}

export function useExpenseCategories() {
  const orgId = useOrgId();
  return useQuery({
    queryKey: queryKeys.modules.shop.expenseCategories(orgId),
    queryFn: async ({ signal }) => {
      const list = await apiFetch<ExpenseCategory[]>(`${EXPENSES_PATH}/categories`, { signal });
      // The device keeps them for the form offline; a failure to keep them costs nothing now.
      if (getLocalApi().keepsLocalStore()) void rememberExpenseCategories(orgId, list).catch(() => undefined);
      return list;
    },
    enabled: orgId !== '',
  });
}

function paiseText(rupees: unknown): string {
  try {
    return String(rupeesToPaise(String(rupees ?? '0')));
  } catch {
    return '0';
  }
}

/** A device's pending expense as a list row, its category named from the shop's list. */
function pendingRow(record: Record<string, unknown>, categories: readonly ExpenseCategory[]): ExpenseRow {
  const category = categories.find((c) => c.id === record.categoryId);
  return {
    id: String(record.id),
    expenseDate: typeof record.expenseDate === 'string' ? record.expenseDate : null,
    title: String(record.title ?? 'Expense'),
    category: { name: category?.name ?? 'Uncategorised' },
    expenseType: String(record.expenseType ?? 'DAILY'),
    amountPaise: paiseText(record.amountRupees),
    createdBy: { name: 'This device' },
    createdAt: typeof record.createdAt === 'string' ? record.createdAt : null,
    _pendingSync: true,
  };
}

/**
 * Expenses from the cloud, pages of 25, newest first; the first page of a list also shows this
 * device's expenses still waiting to be sent.
 */
export function useExpenseList(filter: { from?: string; to?: string; q?: string }, categories: readonly ExpenseCategory[]) {
  const orgId = useOrgId();
  return useInfiniteQuery({
    queryKey: queryKeys.modules.shop.expenses(orgId, filter),
    initialPageParam: '',
    queryFn: async ({ pageParam, signal }) => {
      const query = new URLSearchParams({ limit: String(PAGE_SIZE) });
      if (filter.q) query.set('q', filter.q);
      if (filter.from) query.set('from', filter.from);
      if (filter.to) query.set('to', filter.to);
      if (pageParam) query.set('cursor', pageParam);
      const page = await apiFetch<ExpensePage & { source?: string }>(`${EXPENSES_PATH}?${query}`, { signal });
      // Offline the device answered itself, its pending expenses already listed: only their
      // categories are named from the shop's list.
      if (page.source === DEVICE_ANSWER_SOURCE) {
        const named = (row: ExpenseRow) => categories.find((c) => c.id === row.categoryId)?.name;
        return { ...page, items: page.items.map((row) => (row._pendingSync && named(row) ? { ...row, category: { name: named(row) ?? '' } } : row)) };
      }
      if (pageParam) return page;
      const onPage = new Set(page.items.map((row) => row.id));
      const pending = (await pendingLocalExpenses(orgId).catch(() => []))
        .map((record) => pendingRow(record, categories))
        .filter((row) => !onPage.has(row.id))
        .filter((row) => (!filter.from || (row.expenseDate ?? '') >= filter.from) && (!filter.to || (row.expenseDate ?? '') <= filter.to))
        .filter((row) => !filter.q || `${row.title} ${row.category?.name ?? ''}`.toLowerCase().includes(filter.q.toLowerCase()));
      return { ...page, items: [...pending, ...page.items] };
    },
    getNextPageParam: (last) => (last.hasMore && last.nextCursor ? last.nextCursor : undefined),
    enabled: orgId !== '',
  });
}

/** Every expense of one day, all pages: the day's total counts them all. */
export function useDayExpenses(day: string, categories: readonly ExpenseCategory[]) {
  const list = useExpenseList({ from: day, to: day }, categories);
  const { hasNextPage, isFetchingNextPage, fetchNextPage } = list;
  useEffect(() => {
    if (hasNextPage && !isFetchingNextPage) void fetchNextPage();
  }, [hasNextPage, isFetchingNextPage, fetchNextPage]);
  return list;
}

export function useRecurringOverview() {
  const orgId = useOrgId();
  return useQuery({
    queryKey: [...queryKeys.modules.shop.all(orgId), 'expenses-recurring'],
    queryFn: ({ signal }) => apiFetch<RecurringOverview>(RECURRING_PATH, { signal }),
    enabled: orgId !== '',
  });
}

export function useProfit(range: ProfitRange) {
  const orgId = useOrgId();
  return useQuery({
    queryKey: queryKeys.modules.shop.profit(orgId, range),
    queryFn: ({ signal }) => apiFetch<ProfitFigures>(`/api/v1/shop/profit?${profitQuery(range)}`, { signal }),
    enabled: orgId !== '',
  });
}

/** What a change refreshes: after a recurring change the overview, the lists and the unread
 * notifications; after a new expense the lists and the profit. */
export function useExpenseRefresh() {
  const client = useQueryClient();
  const orgId = useOrgId();
  return {
    afterExpense: () =>
      Promise.all([
        client.invalidateQueries({ queryKey: queryKeys.modules.shop.expenses(orgId).slice(0, -1) }),
        client.invalidateQueries({ queryKey: [...queryKeys.modules.shop.all(orgId), 'profit'] }),
      ]),
    afterRecurring: () =>
      Promise.all([
        client.invalidateQueries({ queryKey: [...queryKeys.modules.shop.all(orgId), 'expenses-recurring'] }),
        client.invalidateQueries({ queryKey: queryKeys.modules.shop.expenses(orgId).slice(0, -1) }),
        client.invalidateQueries({ queryKey: [...queryKeys.modules.shop.all(orgId), 'profit'] }),
        client.invalidateQueries({ queryKey: queryKeys.notificationsUnread(orgId) }),
      ]),
  };
}
