'use client';

import { Layers } from 'lucide-react';
import { useShopPath } from '@/foundation/shell';
import { PageContainer, ShopNavLink } from '@/foundation/ui';

export const LOTS_TEXTS = {
  title: 'Inventory lots',
  body: 'Lot numbers, expiry, and FEFO billing are planned for a future release. Use the main inventory screen for stock and barcodes today.',
  back: 'Back to inventory',
} as const;

/** The batch and first-expiry page: not yet built, so it says so and leads back to the stock. */
export function InventoryLotsPage() {
  const { shopPath } = useShopPath();
  return (
    <PageContainer>
      <section className="mx-auto mt-10 max-w-lg rounded-xl border bg-card p-8 shadow-sm" data-testid="inventory-lots">
        <div className="mb-3 flex items-center gap-2">
          <Layers className="h-5 w-5 text-muted-foreground" aria-hidden />
          <h1 className="text-xl font-semibold">{LOTS_TEXTS.title}</h1>
        </div>
        <p className="text-sm text-muted-foreground">{LOTS_TEXTS.body}</p>
        <ShopNavLink href={shopPath('inventory')} className="mt-6 inline-flex items-center rounded-md bg-primary px-4 py-2 text-sm font-medium text-primary-foreground">
          {LOTS_TEXTS.back}
        </ShopNavLink>
      </section>
    </PageContainer>
  );
}
