'use client';

import { useInfiniteQuery } from '@tanstack/react-query';
import { History } from 'lucide-react';
import { useState } from 'react';
import { apiFetch } from '@/foundation/api';
import { orgTimezone } from '@/foundation/format';
import { useAuthStore } from '@/foundation/session';
import { Button, Popover, PopoverContent, PopoverTrigger } from '@/foundation/ui';
import { readLastCompletedBillId } from '@/counter/invoice';
import { readRecentBillsPage, recentBillDate, recentBillsUrl, RECENT_BILLS_TEXTS, type RecentBillEntry } from './recentBills';

export interface RecentBillsMenuProps {
  invoiceKind: 'TAX' | 'RETAIL';
  /** The sales module is on: the list is asked for only then. */
  enabled: boolean;
  /** The owner looks at the counter as a cashier does: only the cashier's bills of today. */
  cashierPreview: boolean;
  onOpenBill: (entry: RecentBillEntry) => void;
  onViewAll: () => void;
}

/** The kind's latest bills, asked for only while the menu is open. */
export function RecentBillsMenu({ invoiceKind, enabled, cashierPreview, onOpenBill, onViewAll }: RecentBillsMenuProps) {
  const [open, setOpen] = useState(false);
  const orgId = useAuthStore((s) => s.activeOrganizationId);
  const zone = orgTimezone(useAuthStore((s) => s.timezone));
  const title = invoiceKind === 'TAX' ? RECENT_BILLS_TEXTS.invoicesTitle : RECENT_BILLS_TEXTS.billsTitle;
  const list = useInfiniteQuery({
    queryKey: ['shop', 'recent-bills', orgId, invoiceKind, cashierPreview],
    queryFn: async ({ pageParam }) => readRecentBillsPage(await apiFetch(recentBillsUrl(invoiceKind, { cashierToday: cashierPreview, cursor: pageParam }))),
    initialPageParam: null as string | null,
    getNextPageParam: (page) => (page.hasMore ? page.nextCursor : undefined),
    enabled: open && enabled && orgId !== null,
    staleTime: 0,
  });
  const entries = list.data?.pages.flatMap((page) => page.entries) ?? [];
  const lastCompleted = open ? readLastCompletedBillId() : null;

  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <Button type="button" variant="outline" size="sm" aria-label={title}>
          <History aria-hidden />
          <span className="ml-1 hidden xl:inline">{title}</span>
        </Button>
      </PopoverTrigger>
      <PopoverContent align="end" className="w-96 p-0" aria-label={title}>
        <div className="border-b px-3 py-2 text-sm font-semibold">{title}</div>
        <div className="max-h-96 overflow-auto">
          {list.isError ? <p className="px-3 py-4 text-sm text-destructive">{RECENT_BILLS_TEXTS.failed}</p> : null}
          {list.isSuccess && entries.length === 0 ? <p className="px-3 py-4 text-sm text-muted-foreground">{RECENT_BILLS_TEXTS.empty}</p> : null}
          <ul>
            {entries.map((entry) => (
              <li key={entry.id} className="border-b last:border-0">
                <button
                  type="button"
                  className="grid w-full gap-0.5 px-3 py-2 text-left text-sm hover:bg-accent"
                  onClick={() => {
                    setOpen(false);
                    onOpenBill(entry);
                  }}
                >
                  <span className="flex items-baseline justify-between gap-2">
                    <span className="font-medium">
                      {entry.billNumber}
                      {entry.id === lastCompleted ? <span className="ml-2 rounded bg-emerald-100 px-1.5 text-xs text-emerald-800">Last bill</span> : null}
                    </span>
                    <span className="tabular-nums">{entry.total}</span>
                  </span>
                  <span className="text-xs text-muted-foreground">{[entry.customer, entry.countText].filter(Boolean).join(' · ')}</span>
                  {entry.lineTexts.length > 0 ? <span className="text-xs text-muted-foreground">{entry.lineTexts.join(', ')}</span> : null}
                  <span className="text-xs text-muted-foreground">{recentBillDate(entry.createdAt, zone)}</span>
                </button>
              </li>
            ))}
          </ul>
          {list.hasNextPage ? (
            <div className="p-2">
              <Button type="button" variant="ghost" size="sm" className="w-full" disabled={list.isFetchingNextPage} onClick={() => void list.fetchNextPage()}>
                {RECENT_BILLS_TEXTS.loadMore}
              </Button>
            </div>
          ) : null}
        </div>
        <div className="border-t p-2">
          <Button
            type="button"
            variant="link"
            size="sm"
            onClick={() => {
              setOpen(false);
              onViewAll();
            }}
          >
            {RECENT_BILLS_TEXTS.viewAll}
          </Button>
        </div>
      </PopoverContent>
    </Popover>
  );
}
