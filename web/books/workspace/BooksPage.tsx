'use client';

import Link from 'next/link';
import { useEffect, useMemo } from 'react';
import { usePathname, useRouter, useSearchParams } from 'next/navigation';
import { hasPermission, isModuleEnabled } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useShopPath } from '@/foundation/shell';
import { Button, PageContainer, cn } from '@/foundation/ui';
import { isGstinSetupMissing } from '../booksStatus';
import { useBooksStatus } from '../useBooksStatus';
import { useBackfillRefresh } from './useBackfillRefresh';
import { BooksFeedback, BooksFeedbackProvider, NoticeBox } from './BooksShared';
import { BooksWorkspaceContext, type BooksWorkspace } from './booksContext';
import { BOOKS_AREAS, booksHref, resolveBooksNav, visibleSectionsForArea, type BooksNav } from './booksNav';
import { BOOKS_MONTH_NAMES, toBooksPeriodParam } from './booksPeriod';
import { BooksSectionView } from './BooksSectionView';
import { unpostedNotice } from './workQueues';

const FIRST_YEAR = 2017;

function PeriodPickers({ period, onChange }: { period: string; onChange: (period: string) => void }) {
  const month = period ? Number(period.slice(0, 2)) : new Date().getMonth() + 1;
  const year = period ? Number(period.slice(2)) : new Date().getFullYear();
  const thisYear = new Date().getFullYear();
  const years = [];
  for (let y = thisYear; y >= FIRST_YEAR; y -= 1) years.push(y);
  // A period the address names outside the list (next month in December) is shown as itself,
  // not as the list's first year.
  if (Number.isInteger(year) && !years.includes(year)) years.unshift(year);
  const pick = (m: number, y: number) => onChange(`${String(m).padStart(2, '0')}${y}`);
  const selectClass = 'h-9 rounded-md border bg-background px-2 text-sm';
  return (
    <div className="flex items-center gap-2 text-sm">
      <span className="text-muted-foreground">Return period</span>
      <select aria-label="Return month" className={selectClass} value={month} onChange={(e) => pick(Number(e.target.value), year)}>
        {BOOKS_MONTH_NAMES.map((name, i) => (
          <option key={name} value={i + 1}>{name}</option>
        ))}
      </select>
      <select aria-label="Return year" className={selectClass} value={year} onChange={(e) => pick(month, Number(e.target.value))}>
        {years.map((y) => (
          <option key={y} value={y}>{y}</option>
        ))}
      </select>
    </div>
  );
}

function Unavailable({ children }: { children: React.ReactNode }) {
  return (
    <PageContainer>
      <div className="rounded-lg border p-6" data-testid="books-unavailable">
        <h1 className="text-lg font-semibold">Books unavailable</h1>
        <div className="mt-2 space-y-2 text-sm text-muted-foreground">{children}</div>
      </div>
    </PageContainer>
  );
}

function BooksBody() {
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const role = useAuthStore((s) => s.role);
  const modules = useAuthStore((s) => s.enabledModules);
  const params = useSearchParams();
  const router = useRouter();
  const pathname = usePathname() ?? '/books';
  const { shopPath } = useShopPath();
  const statusQuery = useBooksStatus(orgId);
  const status = statusQuery.data;
  useBackfillRefresh(orgId, status);

  const query = { area: params.get('area'), section: params.get('section'), tab: params.get('tab') };
  const nav: BooksNav = status ? resolveBooksNav(query, status) : resolveBooksNav(query, null);
  const period = toBooksPeriodParam(params.get('period')) ?? toBooksPeriodParam(status?.currentPeriod) ?? '';

  // A bare address becomes the resolved one, replacing (not pushing) the history entry.
  const needsCanonical = Boolean(status) && !params.get('area') && !params.get('tab');
  useEffect(() => {
    if (needsCanonical) router.replace(booksHref({ area: nav.area, section: nav.section, period, basePath: pathname }));
  }, [needsCanonical, nav.area, nav.section, period, pathname, router]);

  const workspace = useMemo<BooksWorkspace | null>(
    () =>
      status
        ? {
            orgId,
            role,
            period,
            status,
            invoiceSettingsHref: shopPath('/invoices/settings'),
            customersHref: shopPath('/customers'),
            suppliersHref: shopPath('/purchases/suppliers'),
          }
        : null,
    [orgId, role, period, status, shopPath],
  );

  if (!orgId || !hasPermission(role, 'accounts.view') || !isModuleEnabled(modules, 'accounts')) {
    return <Unavailable><p>Turn on Books in Manage Organization → Features.</p></Unavailable>;
  }
  if (!workspace) {
    if (statusQuery.isPending) return <PageContainer><p className="text-sm text-muted-foreground">Loading books...</p></PageContainer>;
    const offline = typeof navigator !== 'undefined' && navigator.onLine === false;
    return (
      <Unavailable>
        <p>
          {offline
            ? 'You are offline and no saved Books status is on this device. Open Books once while online, then you can view cached data offline.'
            : 'Could not load books status. Check your connection and try again.'}
        </p>
        {statusQuery.error ? <p>{statusQuery.error.message}</p> : null}
        <Button variant="outline" size="sm" onClick={() => void statusQuery.refetch()}>Retry</Button>
      </Unavailable>
    );
  }

  const go = (href: string) => router.push(href);
  const unposted = unpostedNotice(workspace.status);
  const tabs = visibleSectionsForArea(nav.area, workspace.status, false);
  const gstin = workspace.status.gstin;

  return (
    <BooksWorkspaceContext.Provider value={workspace}>
      <PageContainer>
        <div className="mb-4 rounded-lg border p-4 md:hidden">
          <div className="font-semibold">Accounts</div>
          <p className="text-sm text-muted-foreground">Ledgers, GST, and financial reports are set up on desktop. Your books stay in sync there.</p>
          <Link href="/dashboard" className="text-sm text-primary underline">Back to home</Link>
        </div>
        <div className="space-y-4">
          <header className="flex flex-wrap items-start justify-between gap-3">
            <div>
              <h1 className="text-2xl font-semibold">Books</h1>
              <p className="text-sm text-muted-foreground">Statutory accounting, GST returns, reconciliation, and compliance for your CA.</p>
            </div>
            <div className="flex flex-wrap items-center gap-3">
              <PeriodPickers period={period} onChange={(p) => go(booksHref({ area: nav.area, section: nav.section, period: p, basePath: pathname }))} />
              <Link href={workspace.invoiceSettingsHref} className="text-sm text-primary underline-offset-4 hover:underline">GST profile</Link>
            </div>
          </header>
          <nav className="flex flex-wrap gap-1 border-b" aria-label="Books areas">
            {BOOKS_AREAS.map(({ area, label }) => (
              <Link
                key={area}
                href={booksHref({ area, period, basePath: pathname })}
                className={cn('-mb-px border-b-2 px-3 py-2 text-sm', nav.area === area ? 'border-primary font-semibold' : 'border-transparent text-muted-foreground')}
              >
                {label}
              </Link>
            ))}
          </nav>
          <BooksFeedback />
          {unposted ? (
            <NoticeBox tone="warning">
              <span data-testid="books-unposted">{unposted}</span>{' '}
              <Link className="font-medium underline" href={booksHref({ area: 'accounts', section: 'posting-queue', period, basePath: pathname })}>Add to books</Link>
            </NoticeBox>
          ) : null}
          {isGstinSetupMissing(workspace.status, statusQuery.isFetching) ? (
            <NoticeBox tone="warning">
              Add your shop GSTIN under <Link className="underline" href={workspace.invoiceSettingsHref}>Invoice settings → Tax invoice</Link> before downloading GSTR JSON.
            </NoticeBox>
          ) : null}
          {gstin ? <p className="text-sm text-muted-foreground">GSTIN on file: {gstin}</p> : null}
          {tabs.length > 1 ? (
            <nav className="flex flex-wrap gap-1" aria-label="Books sections">
              {tabs.map((s) => (
                <Link
                  key={s.section}
                  href={booksHref({ area: nav.area, section: s.section, period, basePath: pathname })}
                  className={cn('rounded-md px-3 py-1.5 text-sm', nav.section === s.section ? 'bg-primary text-primary-foreground' : 'bg-muted hover:bg-muted/70')}
                >
                  {s.label}
                </Link>
              ))}
            </nav>
          ) : null}
          <BooksSectionView nav={nav} />
        </div>
      </PageContainer>
    </BooksWorkspaceContext.Provider>
  );
}

export function BooksPage() {
  return (
    <BooksFeedbackProvider>
      <BooksBody />
    </BooksFeedbackProvider>
  );
}
