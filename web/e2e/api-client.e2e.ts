// The API client in real Chromium against the cloud stand-in: which answer a call ends with when
// the cloud is slow, gone, offline or refusing, and what the stand-in's request log shows it sent.
import { createHash } from 'node:crypto';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { bundleApiClient, CLIENT_GLOBAL } from './api-client.bundle';
import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn, type CloudRule, type LoggedRequest } from './harness/cloud';
import { DEMO_SHOP } from './harness/demo';
import { QUIET_PAGE } from './harness/paths';

let cloud: CloudStandIn;
let browser: BrowserSession;
let clientScript: string;

beforeAll(async () => {
  [cloud, clientScript] = await Promise.all([CloudStandIn.start(), bundleApiClient()]);
  browser = await openBrowser(cloud);
});

afterAll(async () => {
  await browser?.close();
  await cloud?.stop();
});

beforeEach(async () => {
  await browser.setOnline(true);
  await cloud.reset();
  await browser.page.goto(QUIET_PAGE);
  await browser.page.addScriptTag({ content: clientScript });
});

/** How the page's device answers: nothing locally, or a local store that echoes the path. */
type Device = 'cloud-only' | 'local-store' | 'claims-shop-offline';

interface PageCall {
  path: string;
  method?: string;
  body?: string;
  headers?: Record<string, string>;
  timeoutMs?: number;
  device: Device;
  shell?: boolean;
}

type PageOutcome = (
  | { ok: true; value: unknown }
  | { ok: false; name: string; message: string; status?: number; code?: string }
) & { attempts?: number };

function callInPage(call: PageCall): Promise<PageOutcome> {
  return browser.page.evaluate(
    async ({ call, globalName }) => {
      const api = (window as unknown as Record<string, Record<string, (...args: unknown[]) => unknown>>)[globalName]!;
      api.setApiRuntime!(call.shell ? { isNativeShell: () => true } : null);
      api.setAccessTokenProvider!(async () => 'page-token');
      const base = api.noLocalApi as unknown as Record<string, unknown>;
      const echo = async (path: unknown) => ({ local: path });
      const devices: Record<string, unknown> = {
        'cloud-only': null,
        'local-store': { ...base, keepsLocalStore: () => true, handleLocalApi: echo },
        'claims-shop-offline': {
          ...base,
          shouldHandleLocally: (path: string) => !navigator.onLine && path.startsWith('/api/v1/shop/'),
          handleLocalApi: echo,
        },
      };
      api.setLocalApi!(devices[call.device]);
      // Count the client's own sends: the browser may itself resend on a reused connection.
      const realFetch = window.fetch;
      let attempts = 0;
      window.fetch = (...args: Parameters<typeof fetch>) => {
        attempts += 1;
        return realFetch(...args);
      };
      try {
        const value = await api.apiFetch!(call.path, {
          method: call.method,
          body: call.body,
          headers: call.headers,
          timeoutMs: call.timeoutMs,
        });
        return { ok: true as const, value, attempts };
      } catch (error) {
        const e = error as { name: string; message: string; status?: number; code?: string };
        return { ok: false as const, name: e.name, message: e.message, status: e.status, code: e.code, attempts };
      } finally {
        window.fetch = realFetch;
      }
    },
    { call, globalName: CLIENT_GLOBAL },
  );
}

async function logged(path: string): Promise<LoggedRequest[]> {
  return (await cloud.requests()).filter((request) => request.path === path);
}

const TIMEOUT_TEXT = 'Request timed out — check your connection and try again.';

describe('apiFetch against the cloud stand-in', () => {
  interface FallbackCase {
    name: string;
    rule?: CloudRule;
    offline?: boolean;
    call: PageCall;
    expected: PageOutcome;
    /** Sends by the client. */
    sends: number;
    /** What the request log shows, when not one entry per send (offline nothing leaves the browser). */
    reached?: number;
  }

  it.each<FallbackCase>([
    {
      name: 'a slow read is tried twice and ends as a time-out',
      rule: { path: '/api/v1/organizations/list', delayMs: 1_500 },
      call: { path: '/api/v1/organizations/list', timeoutMs: 400, device: 'cloud-only' },
      expected: { ok: false, name: 'ApiClientError', status: 408, code: 'REQUEST_TIMEOUT', message: TIMEOUT_TEXT },
      sends: 2,
    },
    {
      name: 'a slow shop read is answered by the device after both tries',
      rule: { path: '/api/v1/shop/inventory', delayMs: 1_500 },
      call: { path: '/api/v1/shop/inventory', timeoutMs: 400, device: 'local-store' },
      expected: { ok: true, value: { local: '/api/v1/shop/inventory' } },
      sends: 2,
    },
    {
      name: 'a dropped read is tried twice and its network failure reaches the caller',
      rule: { path: '/api/v1/organizations/list', drop: 'before' },
      call: { path: '/api/v1/organizations/list', device: 'cloud-only' },
      expected: { ok: false, name: 'TypeError', message: 'Failed to fetch' },
      sends: 2,
    },
    {
      name: 'a dropped write is sent once',
      rule: { path: '/api/v1/shop/customers', method: 'POST', drop: 'before' },
      call: { path: '/api/v1/shop/customers', method: 'POST', body: '{"name":"Ravi"}', device: 'local-store' },
      expected: { ok: false, name: 'TypeError', message: 'Failed to fetch' },
      sends: 1,
    },
    {
      name: 'offline, a shop read the device claims never reaches the network',
      offline: true,
      call: { path: '/api/v1/shop/sales?limit=20', device: 'claims-shop-offline' },
      expected: { ok: true, value: { local: '/api/v1/shop/sales?limit=20' } },
      sends: 0,
    },
    {
      name: 'offline, a read nothing answers fails at once without a retry',
      offline: true,
      call: { path: '/api/v1/organizations/list', device: 'cloud-only' },
      expected: { ok: false, name: 'TypeError', message: 'Failed to fetch' },
      sends: 1,
      reached: 0,
    },
    {
      name: 'a 404 is the cloud’s refusal in the user’s words',
      rule: { path: '/api/v1/shop/sales/s-404', status: 404, code: 'NOT_FOUND', message: 'Sale not found' },
      call: { path: '/api/v1/shop/sales/s-404', device: 'cloud-only' },
      expected: { ok: false, name: 'ApiClientError', status: 404, code: 'NOT_FOUND', message: 'Invoice not found.' },
      sends: 1,
    },
    {
      name: 'a rate limit tells the wait',
      rule: { path: '/api/v1/auth/me', code: 'RATE_LIMITED', details: { retryAfterSec: 61 } },
      call: { path: '/api/v1/auth/me', device: 'cloud-only' },
      expected: { ok: false, name: 'ApiClientError', status: 429, code: 'RATE_LIMITED', message: 'Too many attempts. Try again in 2 minutes.' },
      sends: 1,
    },
    {
      name: 'a success that is no envelope is no success',
      rule: { path: '/api/v1/organizations/list', status: 200, body: '<html>Sign in to the network</html>' },
      call: { path: '/api/v1/organizations/list', device: 'cloud-only' },
      expected: { ok: false, name: 'ApiClientError', status: 200, code: 'UNKNOWN', message: 'Something went wrong. Please try again.' },
      sends: 1,
    },
  ])('$name', async ({ rule, offline, call, expected, sends, reached: logEntries = sends }) => {
    if (rule) await cloud.addRule(rule);
    if (offline) await browser.setOnline(false);
    const outcome = await callInPage(call);
    await browser.setOnline(true);
    expect(outcome).toMatchObject({ ...expected, attempts: sends });
    const reached = await logged(call.path.split('?')[0]!);
    if (rule?.drop) {
      // Chromium itself resends once when a reused connection closes without an answer.
      expect(reached.length).toBeGreaterThanOrEqual(logEntries);
      expect(reached.length).toBeLessThanOrEqual(2 * logEntries);
      expect(reached.every((request) => request.dropped)).toBe(true);
    } else {
      expect(reached).toHaveLength(logEntries);
    }
  });

  it('waits 800 ms between a timed-out read and its retry', async () => {
    await cloud.addRule({ path: '/api/v1/organizations/list', delayMs: 1_500 });
    await callInPage({ path: '/api/v1/organizations/list', timeoutMs: 300, device: 'cloud-only' });
    const [first, second] = await logged('/api/v1/organizations/list');
    // The retry leaves 300 ms (time-out) + 800 ms (pause) after the first request.
    expect(second!.at - first!.at).toBeGreaterThanOrEqual(1_100 - 50);
    expect(second!.at - first!.at).toBeLessThan(1_100 + 1_000);
  });

  it('sends the active organisation, branch, unlock code and the caller’s own headers', async () => {
    await browser.page.evaluate(
      ({ globalName, orgId }) => {
        const api = (window as unknown as Record<string, Record<string, (...args: unknown[]) => unknown>>)[globalName]!;
        api.setActiveOrganizationId!(orgId);
        api.setActiveBranchId!('all');
        api.storeDevModeUnlock!(orgId, '2468');
      },
      { globalName: CLIENT_GLOBAL, orgId: DEMO_SHOP.id },
    );
    await callInPage({
      path: '/api/v1/shop/customers',
      method: 'POST',
      body: '{"name":"Ravi"}',
      headers: { 'Idempotency-Key': 'key-1', 'X-Organization-Id': 'someone-else' },
      device: 'cloud-only',
    });
    const [sent] = await logged('/api/v1/shop/customers');
    expect(sent?.headers).toMatchObject({
      'x-organization-id': DEMO_SHOP.id,
      'x-branch-id': 'all',
      // The request log keeps secrets only as a fingerprint of their hash: the right code went.
      'x-retail-unlock-code': `[redacted:${createHash('sha256').update('2468').digest('hex').slice(0, 8)}]`,
      'idempotency-key': 'key-1',
      'content-type': 'application/json',
    });
    // An ordinary browser is no shell: no client mark, and the cookie carries the session.
    expect(sent?.headers).not.toHaveProperty('x-kalvendrix-client');
    expect(sent?.headers).not.toHaveProperty('authorization');
  });

  it('inside a shell marks the client and sends the bearer token', async () => {
    await callInPage({ path: '/api/v1/auth/me', device: 'cloud-only', shell: true });
    const [sent] = await logged('/api/v1/auth/me');
    expect(sent?.headers['x-kalvendrix-client']).toBe('native');
    expect(sent?.headers.authorization).toMatch(/^Bearer \[redacted:[0-9a-f]{8}\]$/);
  });
});
