'use client';

import { useRouter } from 'next/navigation';
import { useEffect, useMemo, useState, useSyncExternalStore } from 'react';
import {
  navigateBundledShellRoute,
  PageLoader,
  seedOfflineShopBranchConfig,
  useAuthStore,
  useLayoutExtensions,
  useShopPath,
  WHOLESALE_SITE_URL,
} from '@/foundation';
import { holdsShopSales, resolveDashboardEntry } from './dashboardEntry';
import type { DashboardPeriod } from './dashboardPeriod';
import { NarrowOverview } from './NarrowOverview';
import { ProjectSummary } from './ProjectSummary';
import { ShopDashboard } from './ShopDashboard';

/** 48 rem: the shop dashboard from here up, the narrow overview below. */
export const WIDE_DASHBOARD_QUERY = '(min-width: 48rem)';

function useWideScreen(): boolean {
  return useSyncExternalStore(
    (listener) => {
      const media = window.matchMedia(WIDE_DASHBOARD_QUERY);
      media.addEventListener('change', listener);
      return () => media.removeEventListener('change', listener);
    },
    () => window.matchMedia(WIDE_DASHBOARD_QUERY).matches,
    () => true,
  );
}

export const WHOLESALE_NOTICE =
  'Party orders, warehouse and manufacturing run on our separate wholesale site. This application serves retail, architect and contractor organisations.';

export function DashboardPage({ wholesaleSiteUrl = WHOLESALE_SITE_URL }: { wholesaleSiteUrl?: string }) {
  const role = useAuthStore((s) => s.role);
  const orgId = useAuthStore((s) => s.activeOrganizationId);
  const businessType = useAuthStore((s) => s.activeBusinessType);
  const access = useAuthStore((s) => s.linkedStaffAccess);
  const ownAttendance = useAuthStore((s) => s.linkedStaffCanViewAttendance);
  const cashierMode = useLayoutExtensions().useCashierMode();
  const { branchKey } = useShopPath();
  const router = useRouter();
  const wide = useWideScreen();
  const [period, setPeriod] = useState<DashboardPeriod>({ preset: 'today' });

  const entry = useMemo(
    () =>
      role
        ? resolveDashboardEntry({
            cashierMode,
            role,
            businessType,
            canSell: holdsShopSales(role, access.canBill),
            canViewOwnAttendance: ownAttendance,
            branchKey,
          })
        : null,
    [role, businessType, access.canBill, ownAttendance, branchKey, cashierMode],
  );

  useEffect(() => {
    if (entry?.kind !== 'redirect') return;
    if (!navigateBundledShellRoute(entry.to)) router.replace(entry.to);
  }, [entry, router]);

  useEffect(() => {
    if (orgId) void seedOfflineShopBranchConfig(orgId).catch(() => null);
  }, [orgId]);

  if (!entry || entry.kind === 'redirect') return <PageLoader label="Opening workspace..." />;
  if (entry.kind === 'wholesale') {
    return (
      <div className="mx-auto max-w-xl p-6 text-sm" data-testid="wholesale-notice">
        <p>{WHOLESALE_NOTICE}</p>
        {wholesaleSiteUrl ? (
          <a href={wholesaleSiteUrl} className="mt-2 inline-block font-medium text-primary" rel="noreferrer">
            {wholesaleSiteUrl}
          </a>
        ) : null}
      </div>
    );
  }
  if (entry.kind === 'projects') return <ProjectSummary />;
  return wide ? <ShopDashboard period={period} onPeriod={setPeriod} /> : <NarrowOverview />;
}
