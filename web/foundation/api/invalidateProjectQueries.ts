import type { QueryClient } from '@tanstack/react-query';
import { queryKeys } from './queryKeys';

function isAnyProjectKey(orgId: string, key: readonly unknown[]): boolean {
  return key[0] === 'org' && key[1] === orgId && key[2] === 'project';
}

/** Marks one project's answers stale, or (without a project) the list and every project's. */
export async function invalidateProjectQueries(client: QueryClient, orgId: string, projectId?: string): Promise<void> {
  if (projectId) {
    await client.invalidateQueries({ queryKey: queryKeys.project(orgId, projectId) });
    return;
  }
  await Promise.all([
    client.invalidateQueries({ queryKey: queryKeys.projects(orgId) }),
    client.invalidateQueries({ predicate: (query) => isAnyProjectKey(orgId, query.queryKey) }),
  ]);
}
