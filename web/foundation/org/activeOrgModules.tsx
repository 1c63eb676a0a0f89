'use client';

/**
 * The active organisation's business type and module switches, as the module gate and the
 * business-type vocabulary read them. The session keeps the organisation; the app's root
 * passes it down through `ActiveOrgModulesProvider`. Without a provider there is no active
 * organisation: module pages show nothing and the vocabulary is the contractor's.
 */
import { createContext, useContext, type ReactNode } from 'react';
import { getBusinessTypeConfig, type BusinessTypeConfig } from './businessTypes';

export interface ActiveOrgModules {
  /** The active organisation's business type; null while none is active. */
  businessType: string | null;
  /** Module key to on/off, as the cloud delivered it with the organisation. */
  enabledModules: Readonly<Record<string, unknown>>;
  /** The organisation's settings object; its `modules` member holds the owner's own switches. */
  settings: unknown;
}

export const NO_ACTIVE_ORG_MODULES: ActiveOrgModules = { businessType: null, enabledModules: {}, settings: null };

const ActiveOrgModulesContext = createContext<ActiveOrgModules>(NO_ACTIVE_ORG_MODULES);

export function ActiveOrgModulesProvider({ value, children }: { value: ActiveOrgModules; children: ReactNode }) {
  return <ActiveOrgModulesContext.Provider value={value}>{children}</ActiveOrgModulesContext.Provider>;
}

export function useActiveOrgModules(): ActiveOrgModules {
  return useContext(ActiveOrgModulesContext);
}

/** The active organisation's business-type entry. */
export function useBusinessType(): BusinessTypeConfig {
  return getBusinessTypeConfig(useActiveOrgModules().businessType);
}
