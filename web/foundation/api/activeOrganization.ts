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

export function setActiveOrganizationId(id: string | null): void {
  memoryOrganizationId = id === '' ? null : id;
  if (memoryOrganizationId === null) removeStored(ACTIVE_ORG_STORAGE_KEY);
  else writeStored(ACTIVE_ORG_STORAGE_KEY, memoryOrganizationId);
}
