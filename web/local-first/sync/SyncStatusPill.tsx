'use client';

import { Cloud, CloudOff, LoaderCircle, RefreshCw } from 'lucide-react';
import { useEffect, useSyncExternalStore } from 'react';
import { BundledShellLink } from '@/foundation/shell/BundledShellLink';
import { cn } from '@/foundation/ui/cn';
import { getSyncEngine } from './syncEngine';
import { isLocalSyncHub } from './syncHub';
import { getSyncSession } from './syncSession';
import { CLOUD_FULL_LABEL, STORAGE_SETTINGS_PATH, syncPill, type PillTone } from './syncStatusTexts';
import { useSyncStore } from './useSyncStore';

const TONE_CLASS: Record<PillTone, string> = {
  blocked: 'border-amber-300 bg-amber-50 text-amber-800 dark:border-amber-700 dark:bg-amber-950 dark:text-amber-200',
  offline: 'border-amber-300 bg-amber-50 text-amber-800 dark:border-amber-700 dark:bg-amber-950 dark:text-amber-200',
  syncing: 'border-border bg-muted text-muted-foreground',
  failed: 'border-red-300 bg-red-50 text-red-700 dark:border-red-800 dark:bg-red-950 dark:text-red-200',
  plain: 'border-border bg-background text-foreground',
};

function PillIcon({ tone }: { tone: PillTone }) {
  const size = 'h-3.5 w-3.5 shrink-0';
  if (tone === 'blocked' || tone === 'offline') return <CloudOff aria-hidden className={size} />;
  if (tone === 'syncing') return <LoaderCircle aria-hidden className={cn(size, 'animate-spin')} />;
  if (tone === 'failed') return <RefreshCw aria-hidden className={size} />;
  return <Cloud aria-hidden className={size} />;
}

const subscribeSession = (listener: () => void) => getSyncSession().subscribe(listener);
const activeOrg = () => getSyncSession().getSnapshot().activeOrganizationId;

/** The top bar's synchronisation state; a click syncs at once. Shown only on a sync hub. */
export function SyncStatusPill() {
  const state = useSyncStore();
  const orgId = useSyncExternalStore(subscribeSession, activeOrg, activeOrg);
  const hub = isLocalSyncHub();
  // Each page of the shell is a new document whose store starts at nothing waiting, and the
  // scheduler's first look at the outbox comes seconds later: read the counts at once, so a
  // page opened right after an offline write never reads "Synced" while the write waits.
  useEffect(() => {
    if (!hub || !orgId) return;
    let live = true;
    const { deps } = getSyncEngine();
    Promise.resolve()
      .then(() => deps.db().outboxSummary(orgId))
      .then((summary) => {
        if (live) deps.store.getState().setOutboxSummary(summary);
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [hub, orgId]);
  if (!hub) return null;
  const pill = syncPill(state);
  return (
    <span className="inline-flex items-center gap-1.5">
      <button
        type="button"
        title={pill.tooltip}
        aria-label={pill.label}
        onClick={() => {
          if (orgId) void getSyncEngine().runSync(orgId, { force: true });
        }}
        className={cn(
          'inline-flex h-7 items-center gap-1.5 rounded-full border px-2.5 text-xs font-medium transition-colors',
          TONE_CLASS[pill.tone],
        )}
      >
        <PillIcon tone={pill.tone} />
        <span className="hidden sm:inline">{pill.label}</span>
      </button>
      {state.quotaFull ? (
        <BundledShellLink
          href={STORAGE_SETTINGS_PATH}
          className="inline-flex h-7 items-center rounded-full border border-red-300 bg-red-50 px-2.5 text-xs font-medium text-red-700 dark:border-red-800 dark:bg-red-950 dark:text-red-200"
        >
          {CLOUD_FULL_LABEL}
        </BundledShellLink>
      ) : null}
    </span>
  );
}
