/**
 * How the branch configuration reads the local store without the foundation depending on the
 * local-first engine: the engine plugs a reader in; until then the local store holds nothing.
 */

/** The local stores whose records name the branch they belong to. */
export const BRANCH_RECORD_STORES = ['sales', 'inventory', 'purchases', 'returns'] as const;

export type BranchRecordStore = (typeof BRANCH_RECORD_STORES)[number];

export interface LocalBranchRecordsPort {
  /** The business records of one organisation in one local store (the records themselves, not their wrappers). */
  readRecords(store: BranchRecordStore, orgId: string): Promise<readonly unknown[]>;
}

export const noLocalBranchRecords: LocalBranchRecordsPort = {
  readRecords: async () => [],
};

let port: LocalBranchRecordsPort = noLocalBranchRecords;

export function getLocalBranchRecords(): LocalBranchRecordsPort {
  return port;
}

/** Plugs the local store in; null unplugs it. */
export function setLocalBranchRecords(next: LocalBranchRecordsPort | null): void {
  port = next ?? noLocalBranchRecords;
}
