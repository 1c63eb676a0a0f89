import { isCloudFileError } from './syncErrorTexts';
import type { SyncState } from './useSyncStore';

export const STORAGE_SETTINGS_PATH = '/settings/storage';

export type PillTone = 'blocked' | 'offline' | 'syncing' | 'failed' | 'plain';

export interface SyncPill {
  label: string;
  tooltip: string;
  tone: PillTone;
}

type PillInput = Pick<
  SyncState,
  'sessionBlocked' | 'connection' | 'deadCount' | 'stuckCount' | 'pending' | 'errorCount' | 'lastError'
>;

/** The status pill of the top bar: the first label that applies. */
export function syncPill(state: PillInput): SyncPill {
  let label: string;
  let tone: PillTone;
  if (state.sessionBlocked) [label, tone] = ['Verify session', 'blocked'];
  else if (state.connection === 'offline') [label, tone] = ['Offline', 'offline'];
  else if (state.connection === 'syncing') [label, tone] = ['Syncing', 'syncing'];
  else if (state.deadCount > 0) [label, tone] = ['Sync failed', 'failed'];
  else if (state.stuckCount > 0) [label, tone] = ['Sync stuck', 'failed'];
  else if (state.connection === 'error') [label, tone] = ['Sync failed', 'failed'];
  else if (state.pending > 0) [label, tone] = [`${state.pending} waiting`, 'plain'];
  else if (state.errorCount > 0) [label, tone] = [`${state.errorCount} retrying`, 'plain'];
  else [label, tone] = ['Synced', 'plain'];
  return { label, tone, tooltip: state.lastError || label };
}

export const CLOUD_FULL_LABEL = 'Cloud full';

export const COUNTER_STILL_WORKS = 'Counter billing still works from the copy on this device.';

export type BannerKind = 'syncing' | 'attention' | 'offline' | 'error';

/** One banner line: text before the link, the link's words (to Storage & Sync), text after. */
export interface SyncBanner {
  kind: BannerKind;
  text: string;
  link?: { label: string; href: string; after: string };
}

type BannerInput = Pick<SyncState, 'connection' | 'pending' | 'errorCount' | 'deadCount' | 'lastError'>;

const LOCAL_DB_PHRASES = ['IDBDatabase', 'object stores', 'Local shop database'];

/** The banner above the page content, or null when there is nothing to say. */
export function syncBanner(state: BannerInput, browserOnline: boolean): SyncBanner | null {
  const lastError = state.lastError ?? '';
  switch (state.connection) {
    case 'syncing':
      return {
        kind: 'syncing',
        text:
          state.pending > 0
            ? `Syncing ${state.pending} change(s) with the server…`
            : 'Syncing shop data with the server…',
      };
    case 'online':
      if (state.errorCount > 0 || state.deadCount > 0) {
        return {
          kind: 'attention',
          text: `${state.errorCount + state.deadCount} upload(s) need attention. Review in `,
          link: { label: 'Storage & Sync', href: STORAGE_SETTINGS_PATH, after: '.' },
        };
      }
      return null;
    case 'offline':
      return {
        kind: 'offline',
        text: `No internet — bills, returns and stock still work on this device. ${state.pending} change(s) will upload when Wi\u2011Fi returns.`,
      };
    case 'error':
      if (browserOnline && lastError !== '') return { kind: 'error', text: `${lastError} ${COUNTER_STILL_WORKS}` };
      if (LOCAL_DB_PHRASES.some((phrase) => lastError.includes(phrase))) {
        return {
          kind: 'error',
          text: 'Local shop copy was outdated and is being repaired — tap Sync on Settings → Storage, or refresh the page.',
        };
      }
      if (lastError !== '' && !isCloudFileError({ message: lastError })) {
        return { kind: 'error', text: `Shop sync failed: ${lastError}. ${COUNTER_STILL_WORKS}` };
      }
      return { kind: 'error', text: `Could not sync shop data with the server. ${COUNTER_STILL_WORKS}` };
    default:
      return null;
  }
}

export const LOCAL_STOCK_CONFLICT_ALERT =
  'Stock on this PC does not match the cloud (another device changed inventory). Repair the catalog before new stock adjustments sync.';
export const LOCAL_DATA_UNREADABLE_ALERT = 'Local shop data could not be read. Repair from cloud before continuing.';
export const REPAIR_CATALOG_LINK_LABEL = 'Settings → Storage → Repair full catalog from cloud';

/** The local-data alert's sentence, or null when the local copy is fine. */
export function localDataAlertText(
  health: { ok: boolean; message: string | null },
  stockConflict: boolean,
): string | null {
  if (stockConflict) return LOCAL_STOCK_CONFLICT_ALERT;
  if (health.ok) return null;
  return health.message || LOCAL_DATA_UNREADABLE_ALERT;
}
