'use client';

/**
 * The frame of every "/shop" page: the shop exists only for shop and wholesale organisations,
 * and an older address without a branch key is moved to its branch-scoped form.
 */
import { usePathname, useRouter } from 'next/navigation';
import { useEffect, useState, type ReactNode } from 'react';
import { setActiveBranchCode } from '../api/activeBranch';
import { isShopVertical, isWholesaleVertical } from '../org/businessTypes';
import { useAuthStore } from '../session/authStore';
import { DEFAULT_APP_ROUTE, navigateBundledShellRoute } from '../shell/navigation';
import { isBranchScopedShopPath, legacyShopPathToBranchPath } from '../shell/shopRoutes';
import { PageLoader } from '../ui/PageLoader';
import { BRANCH_TEXTS } from './branchTexts';
import { legacyShopBranchKey } from './legacyShopBranchKey';

function isShopAddress(pathname: string): boolean {
  return pathname === '/shop' || pathname.startsWith('/shop/');
}

export function ShopAreaFrame({ children }: { children: ReactNode }) {
  const businessType = useAuthStore((state) => state.activeBusinessType);
  const orgId = useAuthStore((state) => state.activeOrganizationId);
  const pathname = usePathname() ?? '';
  const router = useRouter();
  const shopOrganization = isShopVertical(businessType) || isWholesaleVertical(businessType);
  const needsBranchKey = isShopAddress(pathname) && !isBranchScopedShopPath(pathname);
  const [keptAsIs, setKeptAsIs] = useState<string | null>(null);

  useEffect(() => {
    if (!businessType) return;
    const replace = (href: string) => {
      if (!navigateBundledShellRoute(href)) router.replace(href);
    };
    if (!shopOrganization) {
      replace(DEFAULT_APP_ROUTE);
      return;
    }
    if (!needsBranchKey) return;
    let current = true;
    void legacyShopBranchKey(orgId).then((key) => {
      if (!current) return;
      if (key === null) {
        setKeptAsIs(pathname);
        return;
      }
      setActiveBranchCode(key);
      const search = typeof window === 'undefined' ? '' : window.location.search;
      replace(`${legacyShopPathToBranchPath(pathname, key)}${search}`);
    });
    return () => {
      current = false;
    };
  }, [businessType, shopOrganization, needsBranchKey, orgId, pathname, router]);

  if (!businessType) return <PageLoader label={BRANCH_TEXTS.loading} />;
  if (!shopOrganization) return <PageLoader label={BRANCH_TEXTS.redirecting} />;
  if (needsBranchKey && keptAsIs !== pathname) return <PageLoader label={BRANCH_TEXTS.loadingShop} />;
  return <>{children}</>;
}
