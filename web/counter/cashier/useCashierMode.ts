'use client';

import { useMemo, useSyncExternalStore } from 'react';
import type { CashierModeView, NavEntry } from '@/foundation/layout';
import { useAuthStore } from '@/foundation/session';
import { shopStaffAccessApplies } from '@/foundation/session';
import {
  canUseOwnerCashierMode,
  cashierHomePath,
  cashierNavItems,
  isCashierExperience,
  isCashierRouteAllowed,
  resolveCashierAccess,
  resolveCashierResumePath,
  type CashierAccess,
  type CashierNavItem,
} from './cashierAccess';
import { readCashierPreviewEnabled, subscribeCashierPreview, writeCashierLastPath, writeCashierPreviewEnabled } from './cashierStorage';

export interface CashierModeState {
  active: boolean;
  access: CashierAccess;
  navItems: CashierNavItem[];
  homePath: string;
  previewMode: boolean;
  setPreviewMode(on: boolean): void;
  isRealCashier: boolean;
  isOwnerPreview: boolean;
  canUseOwnerPreview: boolean;
  staffId: string | null;
  staffName: string | null;
}

export function useCashierPreviewEnabled(): boolean {
  return useSyncExternalStore(subscribeCashierPreview, readCashierPreviewEnabled, () => false);
}

/** The signed-in user's cashier mode. */
export function useCashierMode(): CashierModeState {
  const role = useAuthStore((s) => s.role);
  const businessType = useAuthStore((s) => s.activeBusinessType);
  const linkedStaffAccess = useAuthStore((s) => s.linkedStaffAccess);
  const staffId = useAuthStore((s) => s.linkedStaffId);
  const staffName = useAuthStore((s) => s.linkedStaffName);
  const previewMode = useCashierPreviewEnabled();
  return useMemo(() => {
    const staff = shopStaffAccessApplies(role, businessType);
    const canUseOwnerPreview = canUseOwnerCashierMode({ role, businessType });
    const active = isCashierExperience({ role, businessType, previewMode });
    const access = resolveCashierAccess({ role, businessType, previewMode, linkedStaffAccess, isShopkeeper: canUseOwnerPreview });
    return {
      active,
      access,
      navItems: active ? cashierNavItems(access) : [],
      homePath: active ? cashierHomePath(access) : '/dashboard',
      previewMode,
      setPreviewMode: writeCashierPreviewEnabled,
      isRealCashier: staff && !previewMode,
      isOwnerPreview: active && !staff,
      canUseOwnerPreview,
      staffId: staffId ?? null,
      staffName: staffName ?? null,
    };
  }, [role, businessType, linkedStaffAccess, previewMode, staffId, staffName]);
}

/** Cashier mode as the frame shows it: the banner, the short navigation and the route guard. */
export function useCashierModeView(): CashierModeView {
  const mode = useCashierMode();
  const orgId = useAuthStore((s) => s.activeOrganizationId);
  return useMemo(() => {
    const navItems: NavEntry[] = mode.navItems.map(({ key, label, href, icon }) => ({ key, label, href, icon }));
    return {
      active: mode.active,
      isRealCashier: mode.isRealCashier,
      isOwnerPreview: mode.isOwnerPreview,
      canUseOwnerPreview: mode.canUseOwnerPreview,
      navItems,
      homePath: mode.homePath,
      resumePath: () => resolveCashierResumePath(orgId, mode.access, mode.homePath),
      isRouteAllowed: (path: string) => isCashierRouteAllowed(path, mode.access),
      rememberPath: (path: string) => {
        if (orgId) writeCashierLastPath(orgId, path);
      },
      setPreviewMode: mode.setPreviewMode,
    };
  }, [mode, orgId]);
}
