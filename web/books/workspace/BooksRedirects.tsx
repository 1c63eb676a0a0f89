'use client';

import Link from 'next/link';
import { useEffect } from 'react';
import { useRouter, useSearchParams } from 'next/navigation';
import { PageContainer, buttonVariants } from '@/foundation/ui';

/**
 * An old address that leads into the workspace, replacing itself at once. `keepQuery`: the
 * address's query goes along ("/money?tab=pnl" opens the profit and loss).
 */
export function BooksRedirect({ to, keepQuery = false }: { to: string; keepQuery?: boolean }) {
  const router = useRouter();
  const params = useSearchParams();
  const query = keepQuery ? params.toString() : '';
  const target = query ? `${to}?${query}` : to;
  useEffect(() => {
    router.replace(target);
  }, [router, target]);
  return <p className="p-6 text-sm text-muted-foreground">Loading books...</p>;
}

export function OpeningBalancesPage() {
  return (
    <PageContainer>
      <div className="rounded-lg border p-6">
        <h1 className="text-xl font-semibold">Opening balances</h1>
        <p className="mt-1 text-sm text-muted-foreground">Per-ledger and per-party opening wizard for the active financial year.</p>
        <Link className={`${buttonVariants({ size: 'sm' })} mt-4`} href="/books?area=setup&section=periods">Continue in Books opening tab</Link>
      </div>
    </PageContainer>
  );
}
