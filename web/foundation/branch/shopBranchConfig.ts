/**
 * A shop's branch configuration: its branches, how the branches share customers, stock and
 * credit, and the one branch this user is held to (if any). Every reader here is tolerant: the
 * configuration comes from the cloud, the web view's storage or the local store, and a damaged
 * member falls back to its default instead of failing the shop pages.
 */

export type BranchDataScope = 'SHARED' | 'ISOLATED';
export type MultiStorePreset = 'independent' | 'one_shop' | 'hq_warehouse' | 'custom';
/** The presets that stand for a fixed set of scopes ("custom" is whatever was chosen). */
export type MultiStoreScopePreset = Exclude<MultiStorePreset, 'custom'>;

export interface MultiStoreSettings {
  enabled: boolean;
  preset: MultiStorePreset;
  customers: BranchDataScope;
  inventory: BranchDataScope;
  udhaar: BranchDataScope;
}

export interface ShopBranch {
  id: string;
  /** Trimmed; may be empty. */
  code: string;
  name: string;
  isDefault: boolean;
  headStaffId?: string | null;
  defaultUpiVpa?: string | null;
  defaultShowUpiQrOnInvoice?: boolean;
}

export type ShopBranchConfigSource = 'network' | 'offline';

export interface ShopBranchConfig {
  branches: ShopBranch[];
  /** The one branch this user is restricted to, or null. */
  lockedBranchId: string | null;
  canViewAllBranches: boolean;
  settings: MultiStoreSettings;
  /** ISO 8601, on cached copies. */
  cachedAt?: string;
  /** Where `fetchShopBranchConfig` got it. */
  source?: ShopBranchConfigSource;
}

const PRESETS: readonly MultiStorePreset[] = ['independent', 'one_shop', 'hq_warehouse', 'custom'];
const SCOPES: readonly BranchDataScope[] = ['SHARED', 'ISOLATED'];

export type BranchScopeMatrix = Pick<MultiStoreSettings, 'customers' | 'inventory' | 'udhaar'>;

/** One shop with several counters: customers and udhaar shared, stock per branch, no switcher. */
export const DEFAULT_MULTI_STORE_SETTINGS: Readonly<MultiStoreSettings> = Object.freeze({
  enabled: false,
  preset: 'one_shop',
  customers: 'SHARED',
  inventory: 'ISOLATED',
  udhaar: 'SHARED',
});

const PRESET_SCOPES: Readonly<Record<MultiStoreScopePreset, BranchScopeMatrix>> = {
  independent: { customers: 'ISOLATED', inventory: 'ISOLATED', udhaar: 'ISOLATED' },
  one_shop: { customers: 'SHARED', inventory: 'ISOLATED', udhaar: 'SHARED' },
  hq_warehouse: { customers: 'SHARED', inventory: 'ISOLATED', udhaar: 'SHARED' },
};

/** The scopes a preset stands for. */
export function applyPresetToScopeMatrix(preset: MultiStoreScopePreset): BranchScopeMatrix {
  return { ...PRESET_SCOPES[preset] };
}

/** The top bar offers the branch switcher to a multi-store shop with more than one branch. */
export function shouldShowBranchSwitcher(settings: Pick<MultiStoreSettings, 'enabled'>, branchCount: number): boolean {
  return settings.enabled === true && branchCount > 1;
}

export function defaultMultiStoreSettings(): MultiStoreSettings {
  return { ...DEFAULT_MULTI_STORE_SETTINGS };
}

/** No branches, no restriction, no "All branches": what the pages get when nothing is known. */
export function emptyShopBranchConfig(source?: ShopBranchConfigSource): ShopBranchConfig {
  return {
    branches: [],
    lockedBranchId: null,
    canViewAllBranches: false,
    settings: defaultMultiStoreSettings(),
    ...(source ? { source } : {}),
  };
}

function plainObject(value: unknown): Record<string, unknown> | null {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
}

/** An identifier or code as text: strings trimmed, finite numbers written out, anything else empty. */
export function idText(value: unknown): string {
  if (typeof value === 'string') return value.trim();
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return '';
}

function optionalText(value: unknown): string | null | undefined {
  if (value === null) return null;
  return typeof value === 'string' ? value : undefined;
}

function readBranch(value: unknown): ShopBranch | null {
  const entry = plainObject(value);
  const id = idText(entry?.id);
  if (!entry || id === '') return null;
  const branch: ShopBranch = {
    id,
    code: idText(entry.code),
    name: typeof entry.name === 'string' ? entry.name.trim() : '',
    isDefault: entry.isDefault === true,
  };
  const headStaffId = optionalText(entry.headStaffId);
  if (headStaffId !== undefined) branch.headStaffId = headStaffId;
  const upi = optionalText(entry.defaultUpiVpa);
  if (upi !== undefined) branch.defaultUpiVpa = upi;
  if (typeof entry.defaultShowUpiQrOnInvoice === 'boolean') branch.defaultShowUpiQrOnInvoice = entry.defaultShowUpiQrOnInvoice;
  return branch;
}

/** The branches of a list: entries without an identifier dropped, a repeated identifier kept once. */
export function normalizeShopBranches(value: unknown): ShopBranch[] {
  if (!Array.isArray(value)) return [];
  const seen = new Set<string>();
  const branches: ShopBranch[] = [];
  for (const item of value) {
    const branch = readBranch(item);
    if (!branch || seen.has(branch.id)) continue;
    seen.add(branch.id);
    branches.push(branch);
  }
  return branches;
}

export function readMultiStoreSettings(value: unknown): MultiStoreSettings {
  const stored = plainObject(value) ?? {};
  const defaults = defaultMultiStoreSettings();
  const scope = (member: unknown, fallback: BranchDataScope) =>
    SCOPES.includes(member as BranchDataScope) ? (member as BranchDataScope) : fallback;
  return {
    enabled: stored.enabled === true,
    preset: PRESETS.includes(stored.preset as MultiStorePreset) ? (stored.preset as MultiStorePreset) : defaults.preset,
    customers: scope(stored.customers, defaults.customers),
    inventory: scope(stored.inventory, defaults.inventory),
    udhaar: scope(stored.udhaar, defaults.udhaar),
  };
}

/**
 * A configuration read from an answer or a stored copy, absent members defaulted: no restriction,
 * "All branches" allowed, the default multi-store settings.
 */
export function readShopBranchConfig(value: unknown): ShopBranchConfig {
  const answer = plainObject(value) ?? {};
  const locked = idText(answer.lockedBranchId);
  const config: ShopBranchConfig = {
    branches: normalizeShopBranches(answer.branches),
    lockedBranchId: locked === '' ? null : locked,
    canViewAllBranches: typeof answer.canViewAllBranches === 'boolean' ? answer.canViewAllBranches : true,
    settings: readMultiStoreSettings(answer.settings),
  };
  if (typeof answer.cachedAt === 'string' && answer.cachedAt !== '') config.cachedAt = answer.cachedAt;
  return config;
}

/** A branch's code as the active branch code and branch keys carry it: lower case, "main" when it has none. */
export function branchCodeKey(branch: Pick<ShopBranch, 'code'>): string {
  const code = branch.code.trim().toLowerCase();
  return code === '' ? 'main' : code;
}

/** The name a branch is shown with: its name, else its code, else "Branch". */
export function branchDisplayName(branch: Pick<ShopBranch, 'name' | 'code'>): string {
  return branch.name.trim() || branch.code.trim() || 'Branch';
}

export function findBranch(config: ShopBranchConfig, id: string | null | undefined): ShopBranch | null {
  if (!id) return null;
  return config.branches.find((branch) => branch.id === id) ?? null;
}

/** The branch the user is held to, when it is one of the configuration's branches. */
export function lockedBranchOf(config: ShopBranchConfig): ShopBranch | null {
  return findBranch(config, config.lockedBranchId);
}

export function defaultBranchOf(config: ShopBranchConfig): ShopBranch | null {
  return config.branches.find((branch) => branch.isDefault) ?? null;
}

/** The user may work in "All branches": allowed by the configuration and held to no branch. */
export function mayViewAllBranches(config: ShopBranchConfig): boolean {
  return config.canViewAllBranches && config.lockedBranchId === null;
}
