'use client';

import { useEffect, useState } from 'react';
import { isShopVertical } from '@/foundation/org/businessTypes';
import { useAuthStore } from '@/foundation/session/authStore';
import { useBrowserOnline } from '@/foundation/signin/useBrowserOnline';
import { PageContainer } from '@/foundation/ui/PageContainer';
import { PageHeader } from '@/foundation/ui/PageHeader';
import { getSyncEngine } from '../sync/syncEngine';
import { CloudStorageCard } from './CloudStorageCard';
import { FileStorageCard } from './FileStorageCard';
import { OfflinePrepareCard } from './OfflinePrepareCard';
import { ShopDataCard } from './ShopDataCard';
import { LOADING_STORAGE_TEXT, STORAGE_PAGE_DESCRIPTION, STORAGE_PAGE_SHOP_DESCRIPTION, STORAGE_PAGE_TITLE } from './storageTexts';
import { useStorageUsage } from './useStorageUsage';

/** The last pull time the device keeps, for the "Last sync" line before this page has pulled. */
function useStoredLastSync(orgId: string | null): string | null {
  const [stored, setStored] = useState<{ orgId: string; at: string | null } | null>(null);
  useEffect(() => {
    if (!orgId) return;
    let current = true;
    getSyncEngine()
      .deps.db()
      .getMeta(orgId)
      .then((meta) => {
        if (current) setStored({ orgId, at: meta?.lastSyncAt ?? null });
      })
      .catch(() => undefined);
    return () => {
      current = false;
    };
  }, [orgId]);
  return stored?.orgId === orgId ? stored.at : null;
}

/** "/settings/storage": whether this device's shop data reached the cloud, and the cloud's storage figures. */
export function StorageSyncPage() {
  const engine = getSyncEngine();
  const orgId = useAuthStore((s) => s.activeOrganizationId);
  const businessType = useAuthStore((s) => s.activeBusinessType);
  const sessionVerified = useAuthStore((s) => s.sessionVerified);
  const timezone = useAuthStore((s) => s.timezone);
  const online = useBrowserOnline(engine.deps.isOnline);
  const storage = useStorageUsage(engine, orgId);
  const storedLastSyncAt = useStoredLastSync(orgId);
  const isShop = isShopVertical(businessType);
  const hub = engine.deps.isHub();
  const insideShell = engine.deps.insideShell();

  if (storage.loading) {
    return (
      <PageContainer>
        <p role="status" className="text-sm text-muted-foreground">
          {LOADING_STORAGE_TEXT}
        </p>
      </PageContainer>
    );
  }

  const cardProps = {
    usage: storage.usage,
    timezone,
    recalculating: storage.recalculating,
    canRecalculate: Boolean(orgId),
    onRecalculate: () => void storage.recalculate(),
  };

  return (
    <PageContainer width="wide">
      <PageHeader title={STORAGE_PAGE_TITLE} description={isShop ? STORAGE_PAGE_SHOP_DESCRIPTION : STORAGE_PAGE_DESCRIPTION} />
      {insideShell && hub ? <OfflinePrepareCard orgId={orgId} sessionVerified={sessionVerified} /> : null}
      <div className="grid grid-cols-1 gap-6 lg:grid-cols-2">
        <ShopDataCard
          engine={engine}
          orgId={orgId}
          isShop={isShop}
          online={online}
          hub={hub}
          localCatalogLine={storage.localCatalogLine}
          storedLastSyncAt={storedLastSyncAt}
          timezone={timezone}
        />
        {isShop ? <CloudStorageCard {...cardProps} /> : <FileStorageCard {...cardProps} />}
      </div>
    </PageContainer>
  );
}
