'use client';

import { useEffect, type ReactNode } from 'react';
import Link from 'next/link';
import { coerceModuleToggle, getModuleDefinition, isModuleEnabled, settingsModuleSwitches, useActiveOrgModules } from '@/foundation/org';
import { useProjectNavigation } from '../projects/useProjects';

/** Whether the active organisation has the module on (its modules or the owner's own switch). */
export function useModuleOn(moduleKey: string): boolean {
  const { enabledModules, settings } = useActiveOrgModules();
  return isModuleEnabled(enabledModules, moduleKey) || coerceModuleToggle(settingsModuleSwitches(settings)[moduleKey]);
}

/**
 * A module page of the shop: an organisation of another business type is sent to the dashboard,
 * one with the module off reads `off` with the way to turn it on (or back).
 */
export function FloorGate({ moduleKey, off, back, children }: {
  moduleKey: string;
  off: string;
  back?: { label: string; href: string };
  children: ReactNode;
}) {
  const { businessType } = useActiveOrgModules();
  const { replace } = useProjectNavigation();
  const definition = getModuleDefinition(moduleKey);
  const available = !!businessType && !!definition && (definition.availableFor as readonly string[]).includes(businessType);
  const on = useModuleOn(moduleKey);
  useEffect(() => {
    if (businessType && !available) replace('/dashboard');
  }, [available, businessType, replace]);
  if (!businessType || !available) return null;
  if (on) return <>{children}</>;
  const link = back ?? { label: 'Manage Organization', href: '/settings/organization' };
  return (
    <section className="mx-auto mt-16 max-w-lg rounded-lg border bg-card p-8 text-center shadow-sm" data-testid="module-off">
      <p className="text-sm text-muted-foreground">{off}</p>
      <Link href={link.href} className="mt-6 inline-flex items-center rounded-md bg-primary px-4 py-2 text-sm font-medium text-primary-foreground">
        {link.label}
      </Link>
    </section>
  );
}
