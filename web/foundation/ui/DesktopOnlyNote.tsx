'use client';

import { useSyncExternalStore } from 'react';
import { MonitorSmartphone } from 'lucide-react';
import { isMobileShellRuntime } from '../shell/detection';
import { cn } from './cn';

export interface DesktopOnlyNoteProps {
  feature?: string;
  className?: string;
}

const noSubscription = () => () => {};

/** A note shown only inside the Android app, where dense screens are hard to work with. */
export function DesktopOnlyNote({ feature = 'this screen', className }: DesktopOnlyNoteProps) {
  // Pages are rendered at build time without a window; decide only in the page itself.
  const inMobileApp = useSyncExternalStore(noSubscription, () => isMobileShellRuntime(), () => false);
  if (!inMobileApp) return null;
  return (
    <div className={cn('flex items-start gap-2 rounded-md border bg-muted px-3 py-2 text-sm text-muted-foreground', className)} role="note">
      <MonitorSmartphone className="mt-0.5 h-4 w-4 shrink-0" aria-hidden />
      <span>
        {feature} is easier on the Windows counter PC. You can still view it here; dense tables and bulk CSV work best on desktop.
      </span>
    </div>
  );
}
