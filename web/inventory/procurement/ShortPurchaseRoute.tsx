'use client';

import { useEffect } from 'react';
import { useRouter } from 'next/navigation';
import { navigateBundledShellRoute, useShopPath } from '@/foundation/shell';

/** A short address ("/buy", "/buy/po" …) that becomes the current branch's purchases page at once. */
export function ShortPurchaseRoute({ to }: { to: string }) {
  const router = useRouter();
  const { shopPath } = useShopPath();
  const href = shopPath(to);
  useEffect(() => {
    if (!navigateBundledShellRoute(href)) router.replace(href);
  }, [href, router]);
  return <p className="p-6 text-sm text-muted-foreground">Opening purchases…</p>;
}
