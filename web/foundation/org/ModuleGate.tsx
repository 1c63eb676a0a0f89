'use client';

/**
 * The wrapper of every module page: the page itself when the organisation has the module on,
 * otherwise a short explanation with the way forward.
 */
import Link from 'next/link';
import type { ReactNode } from 'react';
import { useActiveOrgModules } from './activeOrgModules';
import { getBusinessTypeConfig } from './businessTypes';
import { coerceModuleToggle } from './coerceModuleToggle';
import { moduleLabel } from './moduleLabels';
import { getModuleDefinition } from './moduleRegistry';
import { isModuleEnabled, settingsModuleSwitches } from './moduleRules';

export interface ModuleGateProps {
  moduleKey: string;
  /** The module's name on this page; the module's label for the business type when absent. */
  title?: string;
  children: ReactNode;
}

function GateNotice({ heading, sentence, action, href }: { heading: string; sentence: string; action: string; href: string }) {
  return (
    <section className="mx-auto mt-16 max-w-lg rounded-lg border border-slate-200 bg-white p-8 text-center shadow-sm">
      <h1 className="text-lg font-semibold text-slate-900">{heading}</h1>
      <p className="mt-2 text-sm text-slate-600">{sentence}</p>
      <Link
        href={href}
        className="mt-6 inline-flex items-center rounded-md bg-slate-900 px-4 py-2 text-sm font-medium text-white hover:bg-slate-800"
      >
        {action}
      </Link>
    </section>
  );
}

export function ModuleGate({ moduleKey, title, children }: ModuleGateProps) {
  const { businessType, enabledModules, settings } = useActiveOrgModules();
  const definition = getModuleDefinition(moduleKey);
  if (!businessType || !definition) return null;

  const name = title || moduleLabel(moduleKey, businessType);

  if (!(definition.availableFor as readonly string[]).includes(businessType)) {
    return (
      <GateNotice
        heading="Not available for your organization"
        sentence={`${name} is not part of ${getBusinessTypeConfig(businessType).label} organizations.`}
        action="Go to dashboard"
        href="/dashboard"
      />
    );
  }

  // The owner's own switch counts too, so a module shows at once after it is turned on.
  if (isModuleEnabled(enabledModules, moduleKey) || coerceModuleToggle(settingsModuleSwitches(settings)[moduleKey])) {
    return <>{children}</>;
  }

  return (
    <GateNotice
      heading={`${name} is optional`}
      sentence={`Turn on ${name.toLowerCase()} in Manage Organization → Features.`}
      action="Manage Organization"
      href="/settings/organization"
    />
  );
}
