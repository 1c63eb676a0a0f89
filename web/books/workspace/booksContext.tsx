'use client';

import { createContext, useContext } from 'react';
import { useQuery } from '@tanstack/react-query';
import { apiFetch, queryKeys } from '@/foundation/api';
import { hasPermission, type Permission } from '@/foundation/org';
import type { BooksStatus } from '../booksStatus';
import { booksHref, type BooksArea } from './booksNav';
import { booksPeriodBounds, toAccountingPeriodKey } from './booksPeriod';

export interface BooksWorkspace {
  orgId: string;
  role: string | null;
  /** MMYYYY, or "" when neither the URL nor the status gives one. */
  period: string;
  status: BooksStatus;
  invoiceSettingsHref: string;
  customersHref: string;
  suppliersHref: string;
}

export const BooksWorkspaceContext = createContext<BooksWorkspace | null>(null);

export function useBooksWorkspace(): BooksWorkspace {
  const value = useContext(BooksWorkspaceContext);
  if (!value) throw new Error('useBooksWorkspace needs the books workspace');
  return value;
}

export function useBooksCan(permission: Permission): boolean {
  return hasPermission(useBooksWorkspace().role, permission);
}

/** A link into the workspace keeping the chosen period. */
export function useBooksLink(): (area: BooksArea, section?: string) => string {
  const { period } = useBooksWorkspace();
  return (area, section) => booksHref({ area, section, period });
}

export const BOOKS_REPORTS_PATH = '/api/v1/books/reports';

/** The query text of a ledger report over the chosen month (all time without one). */
export function reportPath(report: string, period: string, extra: Record<string, string> = {}, toOnly = false): string {
  const params = new URLSearchParams({ report, ...extra });
  const bounds = booksPeriodBounds(period);
  if (bounds) {
    if (!toOnly) params.set('from', bounds.from);
    params.set('to', bounds.to);
  }
  return `${BOOKS_REPORTS_PATH}?${params.toString()}`;
}

export function useBooksReport<T>(report: string, extra: Record<string, string> = {}, toOnly = false) {
  const { orgId, period } = useBooksWorkspace();
  return useQuery({
    queryKey: [...queryKeys.modules.books.reports(orgId, report, period), extra],
    queryFn: ({ signal }) => apiFetch<T>(reportPath(report, period, extra, toOnly), { signal }),
    enabled: orgId !== '',
    retry: false,
  });
}

/** A books read under the organisation's "books" key, with the period when it is per period. */
export function useBooksRead<T>(name: string, path: string | null, perPeriod = true, staleMs?: number) {
  const { orgId, period } = useBooksWorkspace();
  return useQuery({
    queryKey: [...queryKeys.modules.books.all(orgId), name, ...(perPeriod ? [period] : [])],
    queryFn: ({ signal }) => apiFetch<T>(path as string, { signal }),
    enabled: orgId !== '' && path !== null,
    retry: false,
    ...(staleMs !== undefined ? { staleTime: staleMs } : {}),
  });
}

export function periodKeyOf(period: string): string {
  return toAccountingPeriodKey(period) ?? '';
}
