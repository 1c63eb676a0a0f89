'use client';

import { useState, type ReactNode } from 'react';
import { useStore } from 'zustand';
import { isAuthBootstrapInFlight } from '@/foundation/session/bootstrap';
import { useAuthStore } from '@/foundation/session/authStore';
import { allowsNativeOfflineAppAccess } from '@/foundation/session/offlineTicket';
import { Button } from '@/foundation/ui/Button';
import { Card, CardContent, CardHeader, CardTitle } from '@/foundation/ui/Card';
import { isCloudFileError } from '../sync/syncErrorTexts';
import type { SyncEngine } from '../sync/syncEngine';
import { formatStorageTime } from './formatStorageTime';
import { sessionLine } from './sessionLine';
import {
  CLOUD_READER_TEXT,
  LAST_SYNC_LABEL,
  NEVER_TEXT,
  OFFLINE_WITH_SESSION_TEXT,
  REPAIR_CATALOG_BUTTON,
  SESSION_NOT_VERIFIED_TEXT,
  SHOP_DATA_TEXT,
  SHOP_DATA_TITLE,
  SYNC_NOW_BUTTON,
  VERIFY_SESSION_BUTTON,
  VERIFYING_BUTTON,
  VERIFYING_SESSION_TEXT,
} from './storageTexts';
import { SyncRecoveryList } from './SyncRecoveryList';

export interface ShopDataCardProps {
  engine: SyncEngine;
  orgId: string | null;
  isShop: boolean;
  online: boolean;
  hub: boolean;
  /** The device's own catalogue line, when the cloud gave no storage figures. */
  localCatalogLine: string | null;
  /** The last pull time kept on the device, for a page that has not pulled yet. */
  storedLastSyncAt: string | null;
  timezone: string | null;
}

const capitalised = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

function messageOf(error: unknown): string {
  return error instanceof Error && error.message ? error.message : String(error);
}

function Line({ children, className }: { children: ReactNode; className?: string }) {
  return <p className={className}>{children}</p>;
}

/** Whether the shop's bills and stock on this device have reached the cloud, and the actions that get them there. */
export function ShopDataCard({ engine, orgId, isShop, online, hub, localCatalogLine, storedLastSyncAt, timezone }: ShopDataCardProps) {
  const connection = useStore(engine.deps.store, (s) => s.connection);
  const pending = useStore(engine.deps.store, (s) => s.pending);
  const deadCount = useStore(engine.deps.store, (s) => s.deadCount);
  const stuckCount = useStore(engine.deps.store, (s) => s.stuckCount);
  const lastSyncAt = useStore(engine.deps.store, (s) => s.lastSyncAt);
  const lastError = useStore(engine.deps.store, (s) => s.lastError);
  const sessionVerified = useAuthStore((s) => s.sessionVerified);
  const status = useAuthStore((s) => s.status);
  const [verifying, setVerifying] = useState(false);
  const [running, setRunning] = useState<'sync' | 'repair' | null>(null);
  const [actionError, setActionError] = useState<string | null>(null);
  const [listVersion, setListVersion] = useState(0);

  const line = sessionLine({
    sessionVerified,
    verificationRunning: verifying || status === 'loading' || isAuthBootstrapInFlight(),
    online,
    offlineAccess: allowsNativeOfflineAppAccess(),
  });

  async function verify() {
    setVerifying(true);
    try {
      await useAuthStore.getState().bootstrap();
    } finally {
      setVerifying(false);
    }
  }

  async function act(kind: 'sync' | 'repair') {
    if (!orgId) return;
    setRunning(kind);
    setActionError(null);
    try {
      if (kind === 'sync') {
        await engine.runSync(orgId, { force: true });
      } else {
        await engine.pullFullCatalog(orgId);
        engine.deps.store.getState().setStockConflict(false);
      }
      setListVersion((v) => v + 1);
    } catch (error) {
      setActionError(messageOf(error));
    } finally {
      setRunning(null);
    }
  }

  const syncBlocked = !orgId || !online || !sessionVerified || running !== null;
  const lastSync = formatStorageTime(lastSyncAt ?? storedLastSyncAt, timezone) ?? NEVER_TEXT;
  const shownError = lastError && !isCloudFileError({ message: lastError }) ? lastError : null;

  return (
    <Card>
      <CardHeader>
        <CardTitle>{SHOP_DATA_TITLE}</CardTitle>
      </CardHeader>
      <CardContent className="space-y-3 text-sm">
        <p className="text-muted-foreground">
          {SHOP_DATA_TEXT}
          {isShop ? null : (
            <>
              {' '}
              They <strong>do not use</strong> the separate photo/file quota — shop can be fully synced while file quota shows
              0 B.
            </>
          )}
        </p>
        <div className="space-y-1">
          <Line>Status: {capitalised(connection)}</Line>
          <Line>Waiting to upload: {pending}</Line>
          {deadCount > 0 ? <Line className="text-red-600 dark:text-red-400">Failed (needs action): {deadCount}</Line> : null}
          {stuckCount > 0 ? <Line className="text-amber-700 dark:text-amber-400">Stuck uploads: {stuckCount}</Line> : null}
          {localCatalogLine ? <Line>{localCatalogLine}</Line> : null}
        </div>
        {line === 'verifying' ? <p className="text-muted-foreground">{VERIFYING_SESSION_TEXT}</p> : null}
        {line === 'offline-saved' ? <p className="text-amber-700 dark:text-amber-400">{OFFLINE_WITH_SESSION_TEXT}</p> : null}
        {line === 'unverified' ? (
          <div className="space-y-2 rounded-md border border-amber-300 bg-amber-50 p-3 text-amber-950 dark:border-amber-700 dark:bg-amber-950 dark:text-amber-50">
            <p>{SESSION_NOT_VERIFIED_TEXT}</p>
            <Button size="sm" variant="outline" disabled={verifying || !online} onClick={() => void verify()}>
              {verifying ? VERIFYING_BUTTON : VERIFY_SESSION_BUTTON}
            </Button>
          </div>
        ) : null}
        <p>
          {LAST_SYNC_LABEL}
          {lastSync}
        </p>
        {shownError ? <p className="text-red-600 dark:text-red-400">{shownError}</p> : null}
        {hub ? (
          <>
            <div className="flex flex-wrap gap-2">
              <Button disabled={syncBlocked} onClick={() => void act('sync')}>
                {SYNC_NOW_BUTTON}
              </Button>
              <Button variant="outline" disabled={syncBlocked} onClick={() => void act('repair')}>
                {REPAIR_CATALOG_BUTTON}
              </Button>
            </div>
            {actionError ? <p className="text-red-600 dark:text-red-400">{actionError}</p> : null}
            {orgId ? <SyncRecoveryList engine={engine} orgId={orgId} version={listVersion} /> : null}
          </>
        ) : (
          <p className="text-muted-foreground">{CLOUD_READER_TEXT}</p>
        )}
      </CardContent>
    </Card>
  );
}
