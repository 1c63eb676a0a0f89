import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setAccessTokenProvider } from './accessTokenPort';
import { setActiveBranchId } from './activeBranch';
import { setActiveOrganizationId } from './activeOrganization';
import { setApiRuntime } from './apiRuntime';
import { clearDevModeUnlock, storeDevModeUnlock } from './retailUnlock';
import type { ApiRequestInit } from './requestTypes';
import { withCloudHeaders } from './withCloudHeaders';

let nativeShell = true;

beforeEach(() => {
  nativeShell = true;
  setApiRuntime({ isNativeShell: () => nativeShell });
  setAccessTokenProvider(async () => 'tok-1');
});

afterEach(() => {
  vi.useRealTimers();
  setApiRuntime(null);
  setAccessTokenProvider(null);
  setActiveOrganizationId(null);
  setActiveBranchId(null);
  clearDevModeUnlock('org-1');
});

async function sentHeaders(init: ApiRequestInit, jsonContentType = true): Promise<Record<string, string>> {
  const headers: Record<string, string> = {};
  new Headers((await withCloudHeaders(init, { jsonContentType })).headers).forEach((value, name) => {
    headers[name] = value;
  });
  return headers;
}

describe('cloud request headers', () => {
  it('marks the shell, sends cookies and carries the organisation, unlock, branch and token', async () => {
    setActiveOrganizationId('org-1');
    setActiveBranchId('all');
    storeDevModeUnlock('org-1', '4321');
    const request = await withCloudHeaders(
      { method: 'POST', body: '{}', headers: { 'Idempotency-Key': 'k-1' }, timeoutMs: 900 },
      { jsonContentType: true },
    );
    expect(request.credentials).toBe('include');
    expect('timeoutMs' in request).toBe(false);
    expect(Object.fromEntries(new Headers(request.headers))).toEqual({
      'x-kalvendrix-client': 'native',
      'content-type': 'application/json',
      'x-organization-id': 'org-1',
      'x-retail-unlock-code': '4321',
      'x-branch-id': 'all',
      authorization: 'Bearer tok-1',
      'idempotency-key': 'k-1',
    });
  });

  it('keeps the caller’s own token and unlock code, but never its organisation or branch', async () => {
    setActiveOrganizationId('org-1');
    setActiveBranchId('br-7');
    storeDevModeUnlock('org-1', '4321');
    expect(
      await sentHeaders({
        headers: {
          Authorization: 'Bearer mine',
          'X-Retail-Unlock-Code': '9999',
          'X-Organization-Id': 'org-other',
          'X-Branch-Id': 'br-other',
        },
      }),
    ).toMatchObject({
      authorization: 'Bearer mine',
      'x-retail-unlock-code': '9999',
      'x-organization-id': 'org-1',
      'x-branch-id': 'br-7',
    });
  });

  it('sends no unlock code for another organisation', async () => {
    setActiveOrganizationId('org-2');
    storeDevModeUnlock('org-1', '4321');
    expect(await sentHeaders({})).not.toHaveProperty('x-retail-unlock-code');
  });

  it('sends the unlock code for 8 hours and not after', async () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date('2025-04-01T10:00:00+05:30'));
    setActiveOrganizationId('org-1');
    storeDevModeUnlock('org-1', '4321');
    vi.setSystemTime(new Date('2025-04-01T17:59:59+05:30'));
    expect(await sentHeaders({})).toHaveProperty('x-retail-unlock-code', '4321');
    vi.setSystemTime(new Date('2025-04-01T18:00:01+05:30'));
    expect(await sentHeaders({})).not.toHaveProperty('x-retail-unlock-code');
  });

  it.each<[string, BodyInit | undefined, Record<string, string>, boolean, string | undefined]>([
    ['a JSON body', '{"a":1}', {}, true, 'application/json'],
    ['no body', undefined, {}, true, undefined],
    ['form data', new FormData(), {}, true, undefined],
    ['url-encoded form', new URLSearchParams({ a: '1' }), {}, true, undefined],
    ['the caller’s own type', 'a,b', { 'content-type': 'text/csv' }, true, 'text/csv'],
    ['a call without a default type', '{"a":1}', {}, false, undefined],
  ])('content type for %s', async (_name, body, headers, json, expected) => {
    // Left unset, the browser names a form body's own type (with its boundary).
    expect((await sentHeaders({ method: 'POST', body, headers }, json))['content-type']).toBe(expected);
  });

  it('outside a shell sends neither the client mark nor a token', async () => {
    nativeShell = false;
    setActiveOrganizationId('org-1');
    const request = await withCloudHeaders({ credentials: 'omit' }, { jsonContentType: true });
    expect(request.credentials).toBe('omit');
    expect(Object.fromEntries(new Headers(request.headers))).toEqual({ 'x-organization-id': 'org-1' });
  });

  it('sends no Authorization when the token cannot be read', async () => {
    setAccessTokenProvider(async () => {
      throw new Error('Desktop command timed out (load_native_tokens)');
    });
    expect(await sentHeaders({})).not.toHaveProperty('authorization');
  });
});
