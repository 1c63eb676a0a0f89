/**
 * What the branches of a shop share, in the words of the branches page: the presets with their
 * titles, the scope choices, and the requests the page sends.
 */
import {
  applyPresetToScopeMatrix,
  type BranchDataScope,
  type BranchScopeMatrix,
  type MultiStorePreset,
  type MultiStoreScopePreset,
  type MultiStoreSettings,
} from '@/foundation';

export const BRANCH_SETTINGS_PATH = '/api/v1/shop/branches/settings';
export const ACTIVE_STAFF_PATH = '/api/v1/staff?status=ACTIVE';
export const branchPath = (branchId: string) => `/api/v1/shop/branches/${encodeURIComponent(branchId)}`;

export const SAVED_FOR_MS = 2_000;

export const BRANCHES_TEXTS = {
  loading: 'Loading branches...',
  loadFailed: 'Could not load branches',
  title: 'Branches & sharing',
  description: 'Manage branches, share customers and udhaar, and combine inventory when stock is the same across locations.',
  ownerOnly: 'Only the owner can edit branch settings.',
  gstCard: 'GST & books',
  sharingTitle: 'Branch data sharing',
  sharingDescription: 'Customers, inventory, and udhaar across branches.',
  dialogDescription: 'Expenses are always per branch; offers are set per offer.',
  preset: 'Preset',
  customMix: 'Custom mix',
  customOption: 'Custom mix…',
  customHint: 'Adjust each scope below.',
  lockNote: 'Scope changes are locked once customers, inventory, or udhaar data exists.',
  saveScopes: 'Save scope settings',
  saving: 'Saving…',
  saveScopesFailed: 'Could not save scope settings',
  branchesList: 'Branches',
  branchesHint: 'Deputy head per branch — shown in the branch switcher.',
  defaultBadge: 'Default',
  head: 'Head',
  none: 'None',
  save: 'Save',
  savingShort: '…',
  saved: 'Saved',
  saveBranchFailed: 'Could not save branch settings',
} as const;

export interface PresetOption {
  preset: MultiStoreScopePreset;
  title: string;
  description: string;
}

export const PRESET_OPTIONS: readonly PresetOption[] = [
  { preset: 'independent', title: 'Independent stores', description: 'Separate customers, inventory views, and udhaar per branch.' },
  { preset: 'one_shop', title: 'One shop, multiple counters', description: 'Shared customers and udhaar; stock still per branch.' },
  { preset: 'hq_warehouse', title: 'HQ + branches', description: 'Shared customers and udhaar; suited for central oversight.' },
];

export type ScopeKey = keyof BranchScopeMatrix;

export const SCOPE_ROWS: readonly { key: ScopeKey; label: string; shared: string; isolated: string }[] = [
  { key: 'customers', label: 'Customers', shared: 'Shared', isolated: 'Per branch' },
  { key: 'inventory', label: 'Inventory', shared: 'Combined', isolated: 'Separate' },
  { key: 'udhaar', label: 'Udhaar', shared: 'Shared', isolated: 'Per branch' },
];

/** The summary line: the preset's title, or "Custom mix". */
export function presetSummary(preset: MultiStorePreset): string {
  return PRESET_OPTIONS.find((option) => option.preset === preset)?.title ?? BRANCHES_TEXTS.customMix;
}

export function presetHint(preset: MultiStorePreset): string {
  return PRESET_OPTIONS.find((option) => option.preset === preset)?.description ?? BRANCHES_TEXTS.customHint;
}

/** Choosing a preset sets its scopes; choosing the custom mix keeps them. */
export function choosePreset(settings: MultiStoreSettings, preset: MultiStorePreset): MultiStoreSettings {
  if (preset === 'custom') return { ...settings, preset };
  return { ...settings, preset, ...applyPresetToScopeMatrix(preset) };
}

/** Changing any one scope by hand makes the mix a custom one. */
export function chooseScope(settings: MultiStoreSettings, key: ScopeKey, scope: BranchDataScope): MultiStoreSettings {
  return { ...settings, [key]: scope, preset: 'custom' };
}

export function scopeSettingsBody(settings: MultiStoreSettings): Record<string, string> {
  return { preset: settings.preset, customers: settings.customers, inventory: settings.inventory, udhaar: settings.udhaar };
}

/** The head's choice as the branch call takes it: the trimmed identifier, or null for "None". */
export function headStaffBody(choice: string): { headStaffId: string | null } {
  const id = choice.trim();
  return { headStaffId: id === '' ? null : id };
}

export function booksLine(gstin: string | null): string {
  const number = gstin?.trim() ? ` (GSTIN: ${gstin.trim()})` : '';
  return `Books stay one ledger per organization${number}. Branches with a different GSTIN need a separate organization — books cannot split by branch.`;
}

export interface ActiveStaff {
  id: string;
  name: string;
  roleTitle: string | null;
}

export function readActiveStaff(value: unknown): ActiveStaff[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((item) => {
    const entry = (typeof item === 'object' && item !== null ? item : {}) as Record<string, unknown>;
    const id = typeof entry.id === 'string' ? entry.id : '';
    if (id === '') return [];
    return [{ id, name: typeof entry.name === 'string' ? entry.name : '', roleTitle: typeof entry.roleTitle === 'string' && entry.roleTitle.trim() ? entry.roleTitle : null }];
  });
}

export function staffOptionLabel(staff: ActiveStaff): string {
  return staff.roleTitle ? `${staff.name} · ${staff.roleTitle}` : staff.name;
}

function record(value: unknown): Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
}

/** The organisation's GSTIN where its settings keep one: its own, else the tax bill's. */
export function organizationGstin(settings: unknown): string | null {
  const own = record(settings);
  const shop = record(own.shop);
  for (const candidate of [own.gstin, shop.gstin, record(shop.taxInvoice).gstin, record(shop.invoice).gstin]) {
    if (typeof candidate === 'string' && candidate.trim() !== '') return candidate.trim();
  }
  return null;
}
