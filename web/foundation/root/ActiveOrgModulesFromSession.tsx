'use client';

import { useMemo, type ReactNode } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { ActiveOrgModulesProvider, NO_ACTIVE_ORG_MODULES } from '../org/activeOrgModules';
import { useAuthStore } from '../session/authStore';

/** The module gate and the business-type vocabulary follow the session's active organisation. */
export function ActiveOrgModulesFromSession({ children }: { children: ReactNode }) {
  const { activeOrganizationId, businessType, enabledModules, settings } = useAuthStore(
    useShallow((s) => ({
      activeOrganizationId: s.activeOrganizationId,
      businessType: s.activeBusinessType,
      enabledModules: s.enabledModules,
      settings: s.activeOrgSettings,
    })),
  );
  const value = useMemo(
    () => (activeOrganizationId ? { businessType, enabledModules, settings } : NO_ACTIVE_ORG_MODULES),
    [activeOrganizationId, businessType, enabledModules, settings],
  );
  return <ActiveOrgModulesProvider value={value}>{children}</ActiveOrgModulesProvider>;
}
