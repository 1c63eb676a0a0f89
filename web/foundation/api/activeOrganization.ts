import { setActiveBranchId } from './activeBranch';
import { readStored, removeStored, writeStored } from './pageStorage';

export const ACTIVE_ORG_STORAGE_KEY = 'activeOrganizationId';

/** The most organisations one user may belong to. */
export const MAX_ORGANIZATIONS = 3;

// Memory wins over storage: another tab switching organisation must not change this page's requests.
let memoryOrganizationId: string | null = null;

export function getStoredOrganizationId(): string | null {
  const stored = readStored(ACTIVE_ORG_STORAGE_KEY);
  return stored === '' ? null : stored;
}

export function getActiveOrganizationId(): string | null {
  return memoryOrganizationId ?? getStoredOrganizationId();
}

/**
 * Makes `id` the active organisation. A branch belongs to one organisation: when the organisation
 * changes, the active branch goes too, or the next organisation's requests (and bills recorded
 * offline) would carry a branch of another shop.
 */
export function setActiveOrganizationId(id: string | null): void {
  const next = id === '' ? null : id;
  if (next !== getActiveOrganizationId()) setActiveBranchId(null);
  memoryOrganizationId = next;
  if (memoryOrganizationId === null) removeStored(ACTIVE_ORG_STORAGE_KEY);
  else writeStored(ACTIVE_ORG_STORAGE_KEY, memoryOrganizationId);
}
