'use client';

import { canManageOrg, hasPermission, isModuleEnabled, useActiveOrgModules, type Permission } from '@/foundation/org';
import { useAuthStore } from '@/foundation/session';
import { useDevMode } from '@/counter/cashier';

/** What the signed-in role may see in the shop's reports. */
export function useReportAccess() {
  const role = useAuthStore((s) => s.role);
  const orgId = useAuthStore((s) => s.activeOrganizationId) ?? '';
  const { enabledModules } = useActiveOrgModules();
  const { unlocked } = useDevMode();
  return {
    orgId,
    role,
    manages: canManageOrg(role),
    holds: (permission: string) => hasPermission(role, permission as Permission),
    moduleOn: (module: string) => isModuleEnabled(enabledModules, module),
    /** Retail bills may be chosen only with the retail unlock. */
    retailAccess: unlocked,
  };
}
