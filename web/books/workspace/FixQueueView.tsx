'use client';

import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { apiFetch, queryKeys } from '@/foundation/api';
import { useShopPath } from '@/foundation/shell';
import { Badge, Button, buttonVariants } from '@/foundation/ui';
import { SectionCard } from './BooksShared';
import { useBooksWorkspace } from './booksContext';
import { useBooksRefresh } from './useBooksRefresh';
import { fixQueueHeading } from './workQueues';

interface FixItem {
  id: string;
  title: string;
  severity: string;
  detail?: string;
  actionHref?: string;
  actionLabel?: string;
}

/** A fix's link inside the current branch, for the shop's own pages. */
function branchHref(href: string, shopPath: (subpath: string) => string): string {
  return href.startsWith('/shop/') && !href.startsWith('/shop/b/') ? shopPath(href.slice('/shop'.length)) : href;
}

export function FixQueueView() {
  const { orgId } = useBooksWorkspace();
  const { shopPath } = useShopPath();
  const refresh = useBooksRefresh();
  const [creating, setCreating] = useState(false);
  const fix = useQuery({
    queryKey: queryKeys.modules.books.fixQueue(orgId),
    queryFn: ({ signal }) => apiFetch<{ items?: FixItem[]; count?: number }>('/api/v1/books/fix-queue', { signal }),
    retry: false,
  });
  if (fix.isPending) return <p className="text-sm text-muted-foreground">Loading problems…</p>;
  if (fix.isError) return <p className="text-sm text-red-700">{fix.error.message}</p>;
  const items = fix.data.items ?? [];
  const count = fix.data.count ?? items.length;
  const autoCreate = async () => {
    setCreating(true);
    try {
      await apiFetch('/api/v1/books/returns/credit-notes/backfill', { method: 'POST', body: '{}' });
    } finally {
      setCreating(false);
      await refresh();
    }
  };
  return (
    <SectionCard title="Problems to fix" description={fixQueueHeading(count)}>
      {items.length === 0 ? (
        <p className="text-sm text-muted-foreground">All good — your money book is up to date.</p>
      ) : (
        <ul className="space-y-3">
          {items.map((item) => (
            <li key={item.id} className="rounded-md border p-3 text-sm">
              <div className="flex flex-wrap items-center gap-2">
                <span className="font-medium">{item.title}</span>
                <Badge variant={item.severity === 'blocker' ? 'destructive' : 'outline'}>{item.severity === 'blocker' ? 'Must fix' : 'Should fix'}</Badge>
              </div>
              {item.detail ? <p className="mt-1 text-muted-foreground">{item.detail}</p> : null}
              <div className="mt-2 flex flex-wrap gap-2">
                {item.actionHref ? (
                  <a className={buttonVariants({ variant: 'outline', size: 'sm' })} href={branchHref(item.actionHref, shopPath)}>
                    {item.actionLabel ?? 'Open'}
                  </a>
                ) : null}
                {item.id === 'return_note' ? (
                  <Button size="sm" disabled={creating} onClick={() => void autoCreate()}>{creating ? 'Creating…' : 'Auto-create credit notes'}</Button>
                ) : null}
              </div>
            </li>
          ))}
        </ul>
      )}
    </SectionCard>
  );
}
