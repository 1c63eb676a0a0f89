'use client';

import { useEffect, useState, useSyncExternalStore } from 'react';
import { isNativeShell } from '../shell/detection';
import { SHELL_CONSTANTS } from '../shell/shellConstants.generated';
import { Badge } from '../ui/Badge';
import { getDesktopCurrentVersion } from './getDesktopCurrentVersion';
import { UNKNOWN_APP_VERSION } from './updateState';
import { UPDATE_TEXTS } from './updateTexts';

/** "v" and the version without its own leading "v"; "v—" while there is none. */
export function formatVersionBadge(version: string): string {
  const bare = version.trim().replace(/^[vV]/, '');
  return bare ? `v${bare}` : 'v—';
}

const noSubscription = () => () => {};

/** The installed version, shown only inside a native shell; this build's own when the shell cannot tell. */
export function AppVersionBadge({ className }: { className?: string }) {
  // Pages are rendered at build time without a window; decide only in the page itself.
  const inShell = useSyncExternalStore(noSubscription, () => isNativeShell(), () => false);
  const [version, setVersion] = useState('');
  useEffect(() => {
    if (!inShell) return;
    let live = true;
    void getDesktopCurrentVersion().then((told) => {
      if (live) setVersion(told === UNKNOWN_APP_VERSION ? SHELL_CONSTANTS.version : told);
    });
    return () => {
      live = false;
    };
  }, [inShell]);
  if (!inShell) return null;
  return (
    <Badge variant="outline" className={className} title={UPDATE_TEXTS.versionBadgeTooltip}>
      {formatVersionBadge(version)}
    </Badge>
  );
}
