'use client';

import { LoaderCircle } from 'lucide-react';
import { getApiRuntime } from '@/foundation/api';
import { BundledShellLink } from '@/foundation/shell/BundledShellLink';
import { cn } from '@/foundation/ui/cn';
import { syncBanner, type BannerKind } from './syncStatusTexts';
import { useSyncStore } from './useSyncStore';

const KIND_CLASS: Record<BannerKind, string> = {
  syncing: 'border-border bg-muted text-muted-foreground',
  attention: 'border-amber-300 bg-amber-50 text-amber-900 dark:border-amber-700 dark:bg-amber-950 dark:text-amber-100',
  offline: 'border-amber-300 bg-amber-50 text-amber-900 dark:border-amber-700 dark:bg-amber-950 dark:text-amber-100',
  error: 'border-red-300 bg-red-50 text-red-800 dark:border-red-800 dark:bg-red-950 dark:text-red-100',
};

/** The line above every page that says how the shop's changes are getting to the cloud. */
export function OfflineBanner() {
  const connection = useSyncStore((s) => s.connection);
  const pending = useSyncStore((s) => s.pending);
  const errorCount = useSyncStore((s) => s.errorCount);
  const deadCount = useSyncStore((s) => s.deadCount);
  const lastError = useSyncStore((s) => s.lastError);
  const banner = syncBanner({ connection, pending, errorCount, deadCount, lastError }, getApiRuntime().isOnline());
  if (!banner) return null;
  return (
    <div role="status" className={cn('flex items-center gap-2 border-b px-4 py-2 text-sm', KIND_CLASS[banner.kind])}>
      {banner.kind === 'syncing' ? <LoaderCircle aria-hidden className="h-4 w-4 shrink-0 animate-spin" /> : null}
      <p>
        {banner.text}
        {banner.link ? (
          <>
            <BundledShellLink href={banner.link.href} className="font-medium underline underline-offset-2">
              {banner.link.label}
            </BundledShellLink>
            {banner.link.after}
          </>
        ) : null}
      </p>
    </div>
  );
}
