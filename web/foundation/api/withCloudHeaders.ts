import { getActiveBranchId } from './activeBranch';
import { getActiveOrganizationId } from './activeOrganization';
import { readAccessToken } from './accessTokenPort';
import { getApiRuntime } from './apiRuntime';
import { nativeFetchInit } from './nativeFetchInit';
import { readDevModeUnlock } from './retailUnlock';
import type { ApiRequestInit } from './requestTypes';

export interface CloudHeaderOptions {
  /** Mark a body as JSON when the caller named no content type. */
  readonly jsonContentType: boolean;
}

function isFormBody(body: BodyInit): boolean {
  return (
    (typeof FormData !== 'undefined' && body instanceof FormData) ||
    (typeof URLSearchParams !== 'undefined' && body instanceof URLSearchParams)
  );
}

/**
 * The request as it goes to the cloud: the client mark and cookies, the JSON content type, the
 * active organisation with its retail unlock, the active branch (or the one the caller named with
 * `branchId`) and the shell's bearer token, in that order. The organisation and branch headers are
 * always the client's own; a caller's own Authorization or unlock code is kept; every other header
 * of the caller passes unchanged.
 */
export async function withCloudHeaders(init: ApiRequestInit, options: CloudHeaderOptions): Promise<RequestInit> {
  const request: RequestInit & { timeoutMs?: number; branchId?: string } = { ...init };
  // The time-out and branch choice belong to the client, not to the request the browser sends.
  delete request.timeoutMs;
  delete request.branchId;
  const prepared = nativeFetchInit(request);
  const headers = new Headers(prepared.headers);

  if (options.jsonContentType && !headers.has('Content-Type') && prepared.body != null && !isFormBody(prepared.body)) {
    headers.set('Content-Type', 'application/json');
  }

  const orgId = getActiveOrganizationId();
  if (orgId) {
    headers.set('X-Organization-Id', orgId);
    const unlock = readDevModeUnlock(orgId);
    if (unlock && !headers.has('X-Retail-Unlock-Code')) headers.set('X-Retail-Unlock-Code', unlock);
  }

  const branchId = init.branchId ?? getActiveBranchId();
  if (branchId) headers.set('X-Branch-Id', branchId);

  if (getApiRuntime().isNativeShell() && !headers.has('Authorization')) {
    const token = await readAccessToken();
    if (token) headers.set('Authorization', `Bearer ${token}`);
  }

  return { ...prepared, headers };
}
