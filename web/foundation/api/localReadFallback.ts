import { getStoredOrganizationId } from './activeOrganization';
import { getApiRuntime } from './apiRuntime';
import { getLocalApi, NEEDS_INTERNET_MESSAGE } from './localApiPort';
import type { ApiRequestInit } from './requestTypes';

/** The cloud areas the device can answer from its own store. */
export const LOCAL_API_PREFIXES: readonly string[] = ['/api/v1/shop/', '/api/v1/books/', '/api/v1/sync/', '/api/v1/staff'];

const INVENTORY_PREFIX = '/api/v1/shop/inventory';

function pathOnly(path: string): string {
  const query = path.indexOf('?');
  return query === -1 ? path : path.slice(0, query);
}

export function isUnderLocalPrefix(path: string): boolean {
  const bare = pathOnly(path);
  return LOCAL_API_PREFIXES.some((prefix) => bare.startsWith(prefix));
}

async function localStoreMayAnswer(path: string): Promise<boolean> {
  if (getLocalApi().keepsLocalStore() || !getApiRuntime().isOnline()) return true;
  if (!pathOnly(path).startsWith(INVENTORY_PREFIX)) return false;
  const orgId = getStoredOrganizationId();
  return orgId !== null && (await getLocalApi().hasLocalInventoryRows(orgId));
}

/**
 * A read the cloud did not answer, answered from the device when it can. Null: no local answer,
 * so the cloud's failure stands. The local API's own refusals (other than "needs internet")
 * reach the caller, since they say what is really wrong.
 */
export async function tryLocalRead(path: string, init: ApiRequestInit): Promise<{ readonly value: unknown } | null> {
  if ((init.method ?? 'GET').toUpperCase() !== 'GET' || !isUnderLocalPrefix(path)) return null;
  if (!(await localStoreMayAnswer(path))) return null;
  try {
    return { value: await getLocalApi().handleLocalApi(path, init) };
  } catch (error) {
    if (error instanceof Error && error.message === NEEDS_INTERNET_MESSAGE) return null;
    throw error;
  }
}
