'use client';

import { useCallback, useEffect, useState } from 'react';
import type { SyncEngine } from '../sync/syncEngine';
import { fetchStorageUsage, recomputeStorageUsage, storageUsageFromMeta, type StorageUsage } from './storageUsage';
import { LOCAL_CATALOG_MISSING, LOCAL_CATALOG_READY } from './storageTexts';

export interface StorageUsageView {
  loading: boolean;
  usage: StorageUsage | null;
  /** Only when the cloud gave no figures: what the device's own record says of its catalogue. */
  localCatalogLine: string | null;
  recalculating: boolean;
  recalculate(): Promise<void>;
}

interface Loaded {
  usage: StorageUsage | null;
  localCatalogLine: string | null;
}

/** The cloud's figures, else (on a hub with an organisation) those of the last pull kept on the device. */
async function loadUsage(engine: SyncEngine, orgId: string | null): Promise<Loaded> {
  try {
    const usage = await fetchStorageUsage(engine.deps.fetch);
    if (usage) return { usage, localCatalogLine: null };
  } catch {
    // No answer: the device's own record stands in below.
  }
  if (!orgId || !engine.deps.isHub()) return { usage: null, localCatalogLine: null };
  try {
    const meta = await engine.deps.db().getMeta(orgId);
    return {
      usage: storageUsageFromMeta(meta),
      localCatalogLine: meta?.catalogSynced === true ? LOCAL_CATALOG_READY : LOCAL_CATALOG_MISSING,
    };
  } catch {
    return { usage: null, localCatalogLine: LOCAL_CATALOG_MISSING };
  }
}

export function useStorageUsage(engine: SyncEngine, orgId: string | null): StorageUsageView {
  // Kept with the organisation it belongs to, so another organisation shows as loading at once.
  const [loaded, setLoaded] = useState<(Loaded & { orgId: string | null }) | null>(null);
  const [recalculating, setRecalculating] = useState(false);

  useEffect(() => {
    let current = true;
    void loadUsage(engine, orgId).then((result) => {
      if (current) setLoaded({ ...result, orgId });
    });
    return () => {
      current = false;
    };
  }, [engine, orgId]);

  const recalculate = useCallback(async () => {
    if (!orgId) return;
    setRecalculating(true);
    try {
      const usage = await recomputeStorageUsage(engine.deps.fetch);
      if (usage) setLoaded({ usage, localCatalogLine: null, orgId });
    } catch {
      // The figures stay as they were.
    } finally {
      setRecalculating(false);
    }
  }, [engine, orgId]);

  const current = loaded?.orgId === orgId ? loaded : null;
  return {
    loading: current === null,
    usage: current?.usage ?? null,
    localCatalogLine: current?.localCatalogLine ?? null,
    recalculating,
    recalculate,
  };
}
