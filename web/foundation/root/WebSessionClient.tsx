'use client';

import { useEffect, type ReactNode } from 'react';
import { startWebSessionRecheck, WEB_SESSION_RECHECK_MS } from '../session/webSessionClient';

/** The browser's cookie session: read once, then re-checked every five minutes (never on focus). */
export function WebSessionClient({ children }: { children: ReactNode }) {
  useEffect(() => startWebSessionRecheck(WEB_SESSION_RECHECK_MS), []);
  return <>{children}</>;
}
