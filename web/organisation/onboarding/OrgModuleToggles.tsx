'use client';

import { Switch, isBooksBundledModule, moduleLabel, moduleSectorHint, modulesForBusinessType } from '@/foundation';
import { moduleSwitchOn } from './onboardingModel';

export interface OrgModuleTogglesProps {
  businessType: string;
  primaryShopSector: string | null;
  moduleToggles: Readonly<Record<string, boolean>>;
  enableStaff: boolean;
  disabled?: boolean;
  /** Labels each module for the shop's sector and tags a sector-only module with its sectors. */
  sectorTags?: boolean;
  onToggle(key: string, on: boolean): void;
}

/** One switch per module the business type offers; the books' own pack follows the books. */
export function OrgModuleToggles({
  businessType,
  primaryShopSector,
  moduleToggles,
  enableStaff,
  disabled = false,
  sectorTags = false,
  onToggle,
}: OrgModuleTogglesProps) {
  const modules = modulesForBusinessType(businessType, primaryShopSector).filter((d) => !isBooksBundledModule(d.key));
  return (
    <ul className="divide-y rounded-lg border" data-testid="org-module-toggles">
      {modules.map((definition) => {
        const id = `module-${definition.key}`;
        const label =
          sectorTags && primaryShopSector ? moduleLabel(definition.key, businessType, [primaryShopSector]) : moduleLabel(definition.key, businessType);
        const hint = sectorTags ? moduleSectorHint(definition.key) : null;
        return (
          <li key={definition.key} className="flex items-center justify-between gap-3 px-3 py-2.5">
            <label htmlFor={id} className="min-w-0">
              <span className="block text-sm font-medium">
                {label}
                {hint ? <span className="ml-2 rounded bg-muted px-1.5 py-0.5 text-[11px] font-normal text-muted-foreground">{hint}</span> : null}
              </span>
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
