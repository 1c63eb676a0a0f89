'use client';

import { TriangleAlert } from 'lucide-react';
import { useSyncExternalStore } from 'react';
import { BundledShellLink } from '@/foundation/shell/BundledShellLink';
import { getLocalDbHealth, subscribeLocalDbErrors } from '../db/localDbHealth';
import { isLocalSyncHub } from './syncHub';
import { localDataAlertText, REPAIR_CATALOG_LINK_LABEL, STORAGE_SETTINGS_PATH } from './syncStatusTexts';
import { useSyncStore } from './useSyncStore';

const subscribeHealth = (listener: () => void) => subscribeLocalDbErrors(() => listener());

/** Above the page content on a hub: the local copy cannot be read, or its stock is stale. */
export function LocalDataAlert() {
  const health = useSyncExternalStore(subscribeHealth, getLocalDbHealth, getLocalDbHealth);
  const stockConflict = useSyncStore((s) => s.stockConflict);
  if (!isLocalSyncHub()) return null;
  const text = localDataAlertText(health, stockConflict);
  if (text === null) return null;
  return (
    <div
      role="alert"
      className="flex items-start gap-2 border-b border-red-300 bg-red-50 px-4 py-2 text-sm text-red-800 dark:border-red-800 dark:bg-red-950 dark:text-red-100"
    >
      <TriangleAlert aria-hidden className="mt-0.5 h-4 w-4 shrink-0" />
      <p>
        {text}{' '}
        <BundledShellLink href={STORAGE_SETTINGS_PATH} className="font-medium underline underline-offset-2">
          {REPAIR_CATALOG_LINK_LABEL}
        </BundledShellLink>
      </p>
    </div>
  );
}
