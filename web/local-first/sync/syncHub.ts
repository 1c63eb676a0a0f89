/**
 * Which page synchronises the shop. The desktop shell always does. An ordinary browser does
 * when the organisation's setting says so; without a setting, once this browser has pulled the
 * whole catalogue (it then holds a working copy that must not drift).
 */
import { isDesktopShellRuntime } from '@/foundation/shell/detection';
import { getLocalDb } from '../db/getLocalDb';
import type { LocalDbAdapter } from '../db/localDbAdapter';

interface WebHubFlags {
  /** The organisation's setting turned local-first sales on. */
  localFirst: boolean;
  /** The organisation's setting turned them off. */
  forcedOff: boolean;
  /** This browser completed a full catalogue pull. */
  catalogSynced: boolean;
}

const flags: WebHubFlags = { localFirst: false, forcedOff: false, catalogSynced: false };

let desktopShell: () => boolean = () => isDesktopShellRuntime();

/** Tests put the page inside or outside the desktop shell; null restores the detection. */
export function setSyncHubShellDetection(detect: (() => boolean) | null): void {
  desktopShell = detect ?? (() => isDesktopShellRuntime());
}

export function isInsideDesktopShell(): boolean {
  return desktopShell();
}

export function isLocalSyncHub(): boolean {
  if (desktopShell()) return true;
  if (flags.localFirst) return true;
  if (flags.forcedOff) return false;
  return flags.catalogSynced;
}

export const shouldRunLocalOutboxSync = isLocalSyncHub;

/** Fed with the organisation's shop settings whenever they arrive. */
export function syncWebHubLocalFirstFromOrgSettings(shopSettings: unknown): void {
  const setting =
    shopSettings !== null && typeof shopSettings === 'object'
      ? (shopSettings as { webHubLocalFirstSales?: unknown }).webHubLocalFirstSales
      : undefined;
  if (setting === true) {
    flags.localFirst = true;
    flags.forcedOff = false;
  } else if (setting === false) {
    flags.localFirst = false;
    flags.forcedOff = true;
  } else {
    flags.forcedOff = false;
  }
}

export function setWebHubCatalogSynced(synced: boolean): void {
  flags.catalogSynced = synced;
}

/** Outside the shell the catalogue flag follows the organisation's local record; the shell needs none. */
export async function refreshWebHubFromLocalMeta(orgId: string, db: LocalDbAdapter = getLocalDb()): Promise<void> {
  if (desktopShell()) {
    flags.catalogSynced = false;
    return;
  }
  try {
    flags.catalogSynced = (await db.getMeta(orgId))?.catalogSynced === true;
  } catch {
    flags.catalogSynced = false;
  }
}

/** Back to a page that has heard nothing yet (tests). */
export function resetSyncHubFlags(): void {
  flags.localFirst = false;
  flags.forcedOff = false;
  flags.catalogSynced = false;
}
