'use client';

import 'driver.js/dist/driver.css';
import { usePathname, useRouter, useSearchParams } from 'next/navigation';
import { Suspense, useEffect, useRef } from 'react';
import { apiFetch, useAuthStore } from '@/foundation';
import {
  SETUP_PARAM,
  TOUR_START_DELAY_MS,
  markTourDismissed,
  tourMayRun,
  tourRedirectFor,
  tourStepsFor,
  withoutSetup,
  type TourStep,
} from './tourSteps';

export type { TourStep } from './tourSteps';

function isPresent(target: string): boolean {
  const element = document.querySelector(`[data-tour="${target}"]`);
  return !!element && element.getClientRects().length > 0;
}

/** Stores the settings as the active organisation's, every other field unchanged (and the display cache). */
function storeActiveSettings(settings: unknown): void {
  const s = useAuthStore.getState();
  if (!s.activeOrganizationId) return;
  s.setActiveOrg(
    s.activeOrganizationId,
    s.activeOrganizationName,
    s.role,
    s.activeBusinessType ?? undefined,
    s.activeShopSector,
    s.enableStaff,
    s.enabledModules,
    s.timezone,
    s.linkedStaffId,
    s.linkedStaffName,
    settings,
    s.linkedStaffAccess,
  );
}

/** Marks the tour closed for this organisation: here at once, then in the cloud. */
export async function dismissTour(now: Date = new Date()): Promise<void> {
  let settings: unknown = markTourDismissed(useAuthStore.getState().activeOrgSettings, now.toISOString());
  try {
    const answer = await apiFetch<{ settings?: unknown }>('/api/v1/organizations/onboarding/tour-dismiss', { method: 'POST' });
    if (answer?.settings && typeof answer.settings === 'object') settings = answer.settings;
  } catch {
    // The mark stays on this device; settings read again without it let the tour run again.
  }
  storeActiveSettings(settings);
}

function Tour() {
  const pathname = usePathname() ?? '/';
  const params = useSearchParams();
  const router = useRouter();
  const orgId = useAuthStore((s) => s.activeOrganizationId);
  const businessType = useAuthStore((s) => s.activeBusinessType);
  const role = useAuthStore((s) => s.role);
  const settings = useAuthStore((s) => s.activeOrgSettings);
  const enabledModules = useAuthStore((s) => s.enabledModules);
  const started = useRef(new Set<string>());
  const running = useRef<{ destroy(): void } | null>(null);
  const setup = params.get(SETUP_PARAM) === '1';
  const search = params.toString();

  // Another organisation or changed settings end a running tour.
  useEffect(() => () => running.current?.destroy(), [orgId, settings]);

  useEffect(() => {
    if (!setup || !orgId || started.current.has(orgId)) return;
    if (!tourMayRun({ orgId, businessType, role, settings })) return;
    const redirect = tourRedirectFor(pathname);
    if (redirect) {
      router.replace(redirect);
      return;
    }
    const steps = tourStepsFor(businessType, enabledModules);
    let cancelled = false;
    const timer = setTimeout(() => {
      const present = steps.filter((s) => isPresent(s.target));
      if (cancelled || present.length === 0) return;
      started.current.add(orgId);
      router.replace(withoutSetup(pathname, search), { scroll: false });
      void start(present);
    }, TOUR_START_DELAY_MS);

    const start = async (present: TourStep[]) => {
      const { driver } = await import('driver.js');
      let dismissed = false;
      const tour = driver({
        overlayOpacity: 0.65,
        stagePadding: 8,
        stageRadius: 12,
        smoothScroll: true,
        showProgress: true,
        progressText: '{{current}} of {{total}}',
        prevBtnText: '← Back',
        nextBtnText: 'Next →',
        doneBtnText: 'Finish',
        steps: present.map((s) => ({
          element: `[data-tour="${s.target}"]`,
          popover: { title: s.title, description: s.body, side: s.side },
        })),
        onDestroyed: () => {
          running.current = null;
          if (dismissed) return;
          dismissed = true;
          const here = window.location;
          const params = new URLSearchParams(here.search);
          if (params.has(SETUP_PARAM)) router.replace(withoutSetup(here.pathname, here.search), { scroll: false });
          void dismissTour();
        },
      });
      running.current = tour;
      tour.drive();
    };

    return () => {
      cancelled = true;
      clearTimeout(timer);
    };
  }, [setup, orgId, businessType, role, settings, enabledModules, pathname, search, router]);

  return null;
}

/** The product tour, placed once in the signed-in frame. */
export function OrgProductTour() {
  return (
    <Suspense fallback={null}>
      <Tour />
    </Suspense>
  );
}
