import { readStored, removeStored, writeStored } from './pageStorage';

export const ACTIVE_BRANCH_STORAGE_KEY = 'activeBranchId';
export const ACTIVE_BRANCH_CODE_STORAGE_KEY = 'activeBranchCode';

/** The branch identifier that stands for every branch; sent to the cloud unchanged. */
export const BRANCH_ALL = 'all';

let memoryBranchId: string | null = null;

export function getActiveBranchId(): string | null {
  const stored = readStored(ACTIVE_BRANCH_STORAGE_KEY);
  return memoryBranchId ?? (stored === '' ? null : stored);
}

export function setActiveBranchId(id: string | null): void {
  memoryBranchId = id === '' ? null : id;
  if (memoryBranchId === null) {
    removeStored(ACTIVE_BRANCH_STORAGE_KEY);
    removeStored(ACTIVE_BRANCH_CODE_STORAGE_KEY);
    return;
  }
  writeStored(ACTIVE_BRANCH_STORAGE_KEY, memoryBranchId);
  // "All branches" has no code of its own; a code left from a single branch would mislabel it.
  if (memoryBranchId === BRANCH_ALL) removeStored(ACTIVE_BRANCH_CODE_STORAGE_KEY);
}

export function getActiveBranchCode(): string | null {
  const stored = readStored(ACTIVE_BRANCH_CODE_STORAGE_KEY);
  return stored === '' ? null : stored;
}

export function setActiveBranchCode(code: string | null): void {
  const normalized = (code ?? '').trim().toLowerCase();
  if (normalized === '' || normalized === BRANCH_ALL) removeStored(ACTIVE_BRANCH_CODE_STORAGE_KEY);
  else writeStored(ACTIVE_BRANCH_CODE_STORAGE_KEY, normalized);
}
