'use client';

import { useMemo } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { useAuthStore } from '../session/authStore';
import { mapNavItemsWithShopBranch } from '../shell/shopRoutes';
import { useShopPath } from '../shell/useShopPath';
import { buildNavGroups } from './buildNavGroups';
import { useLayoutExtensions } from './layoutExtensions';
import type { NavGroups } from './navTypes';

/** The signed-in user's navigation, with shop links under the active branch. */
export function useNavGroups(): NavGroups {
  const extensions = useLayoutExtensions();
  const session = useAuthStore(
    useShallow((s) => ({
      businessType: s.activeBusinessType,
      shopSector: s.activeShopSector,
      enabledModules: s.enabledModules,
      orgSettings: s.activeOrgSettings,
      role: s.role,
      isPlatformAdmin: s.isPlatformAdmin,
      canViewOwnAttendance: s.linkedStaffCanViewAttendance,
    })),
  );
  const cashier = extensions.useCashierMode();
  const retailInvoicesVisible = extensions.useCanSeeRetailInvoicesNav();
  const { visible: scanVisible, selfOnly: scanSelfOnly } = extensions.useStaffScanTool();
  const booksFixQueueCount = extensions.useBooksFixQueueCount();
  const { branchKey } = useShopPath();

  return useMemo(() => {
    const groups = buildNavGroups({
      ...session,
      enabledModules: session.enabledModules ?? {},
      cashier: { active: cashier.active, navItems: cashier.navItems },
      retailInvoicesVisible,
      staffScan: { visible: scanVisible, selfOnly: scanSelfOnly },
      booksFixQueueCount,
    });
    return {
      ...groups,
      modules: mapNavItemsWithShopBranch(groups.modules, branchKey),
      tools: mapNavItemsWithShopBranch(groups.tools, branchKey),
    };
  }, [session, cashier.active, cashier.navItems, retailInvoicesVisible, scanVisible, scanSelfOnly, booksFixQueueCount, branchKey]);
}
