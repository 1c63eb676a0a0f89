/** Answers one cloud call from the device's stores, in the cloud's own shapes. */
import { getActiveOrganizationId, NEEDS_INTERNET_MESSAGE, type ApiRequestInit } from '@/foundation/api';
import { getLocalDb } from '../db/getLocalDb';
import type { LocalDbAdapter } from '../db/localDbAdapter';
import { matchLocalRoute } from './localRoutes';
import { createLocalRequest } from './localRequest';
import { getLocalWriters, type LocalWriters } from './localWriters';

export const ORGANIZATION_REQUIRED = 'Organization context required';

export interface LocalApiDeps {
  db?: LocalDbAdapter;
  writers?: LocalWriters;
}

export async function handleLocalApi(path: string, init: ApiRequestInit = {}, deps: LocalApiDeps = {}): Promise<unknown> {
  const orgId = getActiveOrganizationId();
  if (!orgId) throw new Error(ORGANIZATION_REQUIRED);
  const request = createLocalRequest(orgId, path, init, deps.db ?? getLocalDb(), deps.writers ?? getLocalWriters());
  const matched = matchLocalRoute(request.method, request.path);
  if (!matched) throw new Error(NEEDS_INTERNET_MESSAGE);
  return matched.route.answer({ ...request, segments: matched.segments });
}
