'use client';

import { useRouter } from 'next/navigation';
import { useEffect } from 'react';
import { shopStaffAccessApplies, staffHomePath, useAuthStore } from '@/foundation/session';
import { navigateBundledShellRoute, resolveShopHref, useShopPath } from '@/foundation/shell';
import { PageLoader } from '@/foundation/ui';

/** Where the shop's root opens for this user (a plain shop path). */
export function shopRootTarget(role: string | null, businessType: string | null, access: Parameters<typeof staffHomePath>[0]): string {
  if (role === 'OWNER' || role === 'PARTNER' || !shopStaffAccessApplies(role, businessType)) return '/shop/invoices/new';
  return staffHomePath(access);
}

/** The shop's root page gives way to the branch's first page for this user. */
export function ShopRootRedirect() {
  const role = useAuthStore((s) => s.role);
  const businessType = useAuthStore((s) => s.activeBusinessType);
  const access = useAuthStore((s) => s.linkedStaffAccess);
  const router = useRouter();
  const { branchKey } = useShopPath();
  useEffect(() => {
    const target = resolveShopHref(shopRootTarget(role, businessType, access), branchKey || 'main');
    if (!navigateBundledShellRoute(target)) router.replace(target);
  }, [role, businessType, access, branchKey, router]);
  return <PageLoader label="Opening shop…" />;
}
