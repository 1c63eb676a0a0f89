'use client';

import type { ReactNode } from 'react';
import { COUNTER_LAYOUT_EXTENSIONS, DevModeDialog } from '@/counter/cashier';
import { AppLayoutClient, type LayoutExtensions } from '@/foundation/layout';
import { usePcPreparedForOffline } from '@/local-first/storage';
import { LocalDataAlert, OfflineBanner, SyncScheduler, SyncStatusPill } from '@/local-first/sync';
import { OrgProductTour } from '@/organisation';

/** How the shop's changes reach the cloud, and whether the copy on this device can be trusted. */
function LocalFirstBanners() {
  return (
    <>
      <OfflineBanner />
      <LocalDataAlert />
    </>
  );
}

/** Helpers without a place of their own: the sync schedule, the retail unlock's dialog and the product tour. */
function FrameBackground() {
  return (
    <>
      <SyncScheduler />
      <DevModeDialog />
      <OrgProductTour />
    </>
  );
}

/**
 * What the local-first engine and the counter show in the frame. One object for the page's life: the frame
 * calls the hooks in it on every render and must not see them change. The frame's own
 * offline-access line asks whether this PC is prepared, so the storage area's notice of the same
 * words is not shown a second time.
 */
export const LOCAL_FIRST_LAYOUT_EXTENSIONS: Partial<LayoutExtensions> = Object.freeze({
  ...COUNTER_LAYOUT_EXTENSIONS,
  usePcPreparedForOffline,
  SyncChip: SyncStatusPill,
  Banners: LocalFirstBanners,
  Background: FrameBackground,
});

/** The frame of every signed-in page, with the shop's synchronisation in it. */
export function SignedInFrame({ children }: { children: ReactNode }) {
  return <AppLayoutClient extensions={LOCAL_FIRST_LAYOUT_EXTENSIONS}>{children}</AppLayoutClient>;
}
