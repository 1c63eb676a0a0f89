import { create } from 'zustand';
import { getActiveOrganizationId } from './activeOrganization';
import { getQueryClient } from './getQueryClient';
import { invalidateProjectQueries } from './invalidateProjectQueries';
import { legacyKey } from './legacyKey';
import { queryKeys } from './queryKeys';

function isLegacyKeyWithPrefix(orgId: string, key: readonly unknown[], prefix: string): boolean {
  return key[0] === 'org' && key[1] === orgId && key[2] === 'legacy' && typeof key[3] === 'string' && key[3].startsWith(prefix);
}

/**
 * Marks cached answers stale by an older string-key prefix: "" the whole organisation,
 * "projects" the project list, "project:<id>" that project ("project:" alone every project);
 * any other prefix the key it names and every older key that begins with it.
 */
export async function invalidatePrefix(prefix: string): Promise<void> {
  const orgId = getActiveOrganizationId();
  if (!orgId) return;
  const client = getQueryClient();
  if (prefix === '') {
    await client.invalidateQueries({ queryKey: queryKeys.org(orgId) });
  } else if (prefix === 'projects') {
    await client.invalidateQueries({ queryKey: queryKeys.projects(orgId) });
  } else if (prefix.startsWith('project:')) {
    const projectId = prefix.slice('project:'.length).split(':')[0];
    await invalidateProjectQueries(client, orgId, projectId || undefined);
  } else {
    await Promise.all([
      client.invalidateQueries({ queryKey: legacyKey(orgId, prefix) }),
      client.invalidateQueries({ predicate: (query) => isLegacyKeyWithPrefix(orgId, query.queryKey, prefix) }),
    ]);
  }
}

interface FetchStore {
  readonly invalidatePrefix: (prefix: string) => Promise<void>;
}

/** The older pages' handle on the cache. */
export const useFetchStore = create<FetchStore>(() => ({ invalidatePrefix }));
