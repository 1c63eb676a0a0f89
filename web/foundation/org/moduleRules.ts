/**
 * Which modules an organisation has: what its business type and shop sector offer, what the
 * owner switched, and what a member may open. The navigation, the module gate and the
 * settings pages all go through these rules so they never disagree.
 */
import { coerceModuleToggle, type ModuleToggleMap } from './coerceModuleToggle';
import {
  BOOKS_BUNDLED_MODULE_KEY,
  MODULE_REGISTRY,
  SERVICE_MODULE_KEYS,
  type ModuleDefinition,
  type ModuleKey,
} from './moduleRegistry';
import { hasPermission } from './permissions';

const SERVICE_KEYS: ReadonlySet<string> = new Set(SERVICE_MODULE_KEYS);

/** The owner's explicit switches, kept in the organisation's settings under `modules`. */
export function settingsModuleSwitches(settings: unknown): Readonly<Record<string, unknown>> {
  if (settings === null || typeof settings !== 'object') return {};
  const modules = (settings as { modules?: unknown }).modules;
  if (modules === null || typeof modules !== 'object' || Array.isArray(modules)) return {};
  return modules as Record<string, unknown>;
}

function isSectorRowOf(definition: ModuleDefinition, sector: string | null | undefined): boolean {
  return definition.sectors !== null && !!sector && definition.sectors.includes(sector);
}

/**
 * The modules a business type can use, in registry order. The service vertical is off, so its
 * modules never appear; a sector-only module appears only for its sectors, or when no sector is known.
 */
export function modulesForBusinessType(
  type: string | null | undefined,
  sector?: string | null,
): ModuleDefinition[] {
  return MODULE_REGISTRY.filter((definition) => {
    if (!type || !(definition.availableFor as readonly string[]).includes(type)) return false;
    if (SERVICE_KEYS.has(definition.key)) return false;
    if (definition.sectors !== null && sector) return definition.sectors.includes(sector);
    return true;
  });
}

export interface ResolveEnabledModulesOptions {
  businessType: string | null | undefined;
  shopSector?: string | null;
  /** The organisation's settings object; only its `modules` member is read. */
  settings?: unknown;
  /** The organisation's older single staff switch. */
  enableStaffLegacy?: boolean | null;
}

/** Every module key with its on/off state for an organisation, starting from its type's defaults. */
export function resolveEnabledModules({
  businessType,
  shopSector = null,
  settings,
  enableStaffLegacy = false,
}: ResolveEnabledModulesOptions): Record<ModuleKey, boolean> {
  const listed = modulesForBusinessType(businessType, shopSector);
  const listedKeys = new Set<string>(listed.map((definition) => definition.key));
  const switches = settingsModuleSwitches(settings);
  const result = Object.fromEntries(MODULE_REGISTRY.map((definition) => [definition.key, false])) as Record<
    ModuleKey,
    boolean
  >;

  for (const definition of listed) {
    result[definition.key] = !!businessType && (definition.defaultOnFor as readonly string[]).includes(businessType);
  }
  for (const definition of MODULE_REGISTRY) {
    const value = switches[definition.key];
    if (value !== undefined) result[definition.key] = coerceModuleToggle(value);
  }
  if (enableStaffLegacy === true) result.staff = true;
  for (const definition of listed) {
    if (isSectorRowOf(definition, shopSector) && switches[definition.key] === undefined) result[definition.key] = true;
  }
  for (const definition of MODULE_REGISTRY) {
    if (!listedKeys.has(definition.key)) result[definition.key] = false;
  }
  if (listedKeys.has(BOOKS_BUNDLED_MODULE_KEY)) result[BOOKS_BUNDLED_MODULE_KEY] = result.accounts;
  for (const key of SERVICE_MODULE_KEYS) result[key] = false;
  return result;
}

/** The module's switch read as on or off; nothing is on without a map. */
export function isModuleEnabled(enabledModules: unknown, key: string): boolean {
  if (enabledModules === null || typeof enabledModules !== 'object') return false;
  return coerceModuleToggle((enabledModules as Record<string, unknown>)[key]);
}

/** Engagement programmes also count as on when the owner switched them on but the cloud has not caught up. */
export function isEngagementModuleVisible(enabledModules: unknown, settings: unknown, key: string): boolean {
  return isModuleEnabled(enabledModules, key) || coerceModuleToggle(settingsModuleSwitches(settings)[key]);
}

export interface EnabledNavModulesOptions {
  businessType: string | null | undefined;
  shopSector?: string | null;
  enabledModules: unknown;
  /** When given, modules whose permission the role lacks are left out. */
  role?: string | null;
}

/** The modules that earn a navigation entry. The books-bundled pack is reached from the books. */
export function enabledNavModules({
  businessType,
  shopSector = null,
  enabledModules,
  role,
}: EnabledNavModulesOptions): ModuleDefinition[] {
  return modulesForBusinessType(businessType, shopSector).filter(
    (definition) =>
      definition.key !== BOOKS_BUNDLED_MODULE_KEY &&
      isModuleEnabled(enabledModules, definition.key) &&
      (!role || hasPermission(role, definition.requiredPermission)),
  );
}

/**
 * After a change of business type or sector: turns on the modules that the new trade needs.
 * Only the trade's own sector modules are switched on; nothing the owner chose is switched off.
 */
export function mergeModuleTogglesWithTradeDefaults(
  current: Readonly<ModuleToggleMap>,
  businessType: string | null | undefined,
  sector: string | null | undefined,
): ModuleToggleMap {
  const merged: ModuleToggleMap = { ...current };
  for (const definition of modulesForBusinessType(businessType, sector)) {
    if (isSectorRowOf(definition, sector)) merged[definition.key] = true;
  }
  return merged;
}

/** The switches as the cloud takes them: plain booleans, with the books-bundled pack following the books. */
export function serializeModuleTogglesForApi(
  toggles: Readonly<Record<string, unknown>>,
  staffFallback: boolean,
): ModuleToggleMap {
  const out: ModuleToggleMap = Object.fromEntries(
    Object.entries(toggles).map(([key, value]) => [key, coerceModuleToggle(value)]),
  );
  out.staff = coerceModuleToggle(toggles.staff, staffFallback);
  if ('accounts' in out) out[BOOKS_BUNDLED_MODULE_KEY] = out.accounts === true;
  return out;
}
