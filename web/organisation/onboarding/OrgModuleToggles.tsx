'use client';

import { Switch, isBooksBundledModule, moduleLabel, modulesForBusinessType } from '@/foundation';
import { moduleSwitchOn } from './onboardingModel';

export interface OrgModuleTogglesProps {
  businessType: string;
  primaryShopSector: string | null;
  moduleToggles: Readonly<Record<string, boolean>>;
  enableStaff: boolean;
  disabled?: boolean;
  onToggle(key: string, on: boolean): void;
}

/** One switch per module the business type offers; the books' own pack follows the books. */
export function OrgModuleToggles({
  businessType,
  primaryShopSector,
  moduleToggles,
  enableStaff,
  disabled = false,
  onToggle,
}: OrgModuleTogglesProps) {
  const modules = modulesForBusinessType(businessType, primaryShopSector).filter((d) => !isBooksBundledModule(d.key));
  return (
    <ul className="divide-y rounded-lg border" data-testid="org-module-toggles">
      {modules.map((definition) => {
        const id = `module-${definition.key}`;
        const label = moduleLabel(definition.key, businessType);
        return (
          <li key={definition.key} className="flex items-center justify-between gap-3 px-3 py-2.5">
            <label htmlFor={id} className="min-w-0">
              <span className="block text-sm font-medium">{label}</span>
              <span className="block text-xs text-muted-foreground">{definition.description}</span>
            </label>
            <Switch
              id={id}
              aria-label={label}
              checked={moduleSwitchOn(definition.key, moduleToggles, businessType, enableStaff)}
              disabled={disabled}
              onCheckedChange={(on) => onToggle(definition.key, on)}
            />
          </li>
        );
      })}
    </ul>
  );
}
