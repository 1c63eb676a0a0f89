// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setActiveBranchId } from './activeBranch';
import { setActiveOrganizationId } from './activeOrganization';
import { apiFetch, GET_RETRY_DELAY_MS } from './apiFetch';
import { setApiRuntime } from './apiRuntime';
import { cloudError, fakeLocalApi, installFakeCloud, type FakeReply } from './fakeCloud.testkit';
import { NEEDS_INTERNET_MESSAGE, setLocalApi, type LocalApiPort } from './localApiPort';

const SHELL_PAGE = { protocol: 'kalvendrix:', hostname: 'app.localhost', port: '', origin: 'kalvendrix://app.localhost' };
let online = true;

beforeEach(() => {
  vi.useFakeTimers();
  online = true;
  setApiRuntime({
    isNativeShell: () => true,
    pageLocation: () => SHELL_PAGE,
    configuredCloudOrigin: () => 'https://cloud.test',
    defaultCloudOrigin: () => 'https://fallback.test',
    isOnline: () => online,
  });
  setActiveOrganizationId('org-1');
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  setApiRuntime(null);
  setLocalApi(null);
  setActiveOrganizationId(null);
  setActiveBranchId(null);
});

type Outcome = { ok: true; value: unknown } | { ok: false; error: unknown };

async function settle(promise: Promise<unknown>): Promise<Outcome> {
  const outcome = promise.then(
    (value): Outcome => ({ ok: true, value }),
    (error: unknown): Outcome => ({ ok: false, error }),
  );
  await vi.runAllTimersAsync();
  return outcome;
}

function localStore(answer: (path: string) => unknown): Partial<LocalApiPort> {
  return { keepsLocalStore: () => true, handleLocalApi: async (path) => answer(path) };
}

describe('apiFetch: what answers a read the cloud did not', () => {
  interface FallbackCase {
    readonly name: string;
    readonly path: string;
    readonly method?: string;
    readonly offline?: boolean;
    readonly replies: readonly FakeReply[];
    readonly local?: Partial<LocalApiPort>;
    readonly expected: { value: unknown } | { status: number; code: string; message: string } | { thrown: string };
    readonly calls: number;
  }

  const needsInternet = () => {
    throw new Error(NEEDS_INTERNET_MESSAGE);
  };

  it.each<FallbackCase>([
    {
      name: 'a read that times out twice ends as a time-out',
      path: '/api/v1/organizations/list',
      replies: ['hang'],
      expected: { status: 408, code: 'REQUEST_TIMEOUT', message: 'Request timed out — check your connection and try again.' },
      calls: 2,
    },
    {
      name: 'a shop read that times out twice is answered by the device',
      path: '/api/v1/shop/inventory?q=rice',
      replies: ['hang'],
      local: localStore(() => ({ items: ['local rice'] })),
      expected: { value: { items: ['local rice'] } },
      calls: 2,
    },
    {
      name: 'a read that times out once is answered by the second try',
      path: '/api/v1/shop/inventory',
      replies: ['hang', { json: { data: ['cloud rice'] } }],
      local: localStore(() => ['local rice']),
      expected: { value: ['cloud rice'] },
      calls: 2,
    },
    {
      name: 'the device saying it needs internet leaves the time-out standing',
      path: '/api/v1/shop/reports/gst',
      replies: ['hang'],
      local: { keepsLocalStore: () => true, handleLocalApi: needsInternet },
      expected: { status: 408, code: 'REQUEST_TIMEOUT', message: 'Request timed out — check your connection and try again.' },
      calls: 2,
    },
    {
      name: 'any other refusal of the device reaches the caller',
      path: '/api/v1/shop/sales/lookup?bill=A-9',
      replies: ['hang'],
      local: localStore(() => {
        throw new Error('No invoice found for this bill number');
      }),
      expected: { thrown: 'No invoice found for this bill number' },
      calls: 2,
    },
    {
      name: 'a network failure nothing answers reaches the caller as it is',
      path: '/api/v1/auth/me',
      replies: ['network-error'],
      expected: { thrown: 'Failed to fetch' },
      calls: 2,
    },
    {
      name: 'a staff read after a network failure is answered by the device',
      path: '/api/v1/staff/attendance/today',
      replies: ['network-error'],
      local: localStore(() => ({ board: [] })),
      expected: { value: { board: [] } },
      calls: 2,
    },
    {
      name: 'a device without a local store has no local answer online',
      path: '/api/v1/books/status',
      replies: ['network-error'],
      local: { handleLocalApi: async () => ({ local: true }) },
      expected: { thrown: 'Failed to fetch' },
      calls: 2,
    },
    {
      name: 'a browser with cached stock answers an inventory read',
      path: '/api/v1/shop/inventory/lookup?barcode=890',
      replies: ['network-error'],
      local: { hasLocalInventoryRows: async (orgId) => orgId === 'org-1', handleLocalApi: async () => ({ id: 'row-1' }) },
      expected: { value: { id: 'row-1' } },
      calls: 2,
    },
    {
      name: 'offline, a read is not retried and the device answers',
      path: '/api/v1/sync/status',
      offline: true,
      replies: ['network-error'],
      local: { handleLocalApi: async () => ({ pending: 2 }) },
      expected: { value: { pending: 2 } },
      calls: 1,
    },
    {
      name: 'offline, a failure answer of a read is replaced by the device',
      path: '/api/v1/shop/customers',
      offline: true,
      replies: [{ status: 503, json: cloudError('INTERNAL_ERROR') }],
      local: { handleLocalApi: async () => ({ items: [] }) },
      expected: { value: { items: [] } },
      calls: 1,
    },
    {
      name: 'a missing sale in the cloud is found among the device’s unsynchronised bills',
      path: '/api/v1/shop/sales/s-1',
      replies: [{ status: 404, json: cloudError('NOT_FOUND', 'Sale not found') }],
      local: {
        keepsLocalStore: () => true,
        isSalesInvoiceDetailGet: (path) => path.startsWith('/api/v1/shop/sales/'),
        tryLoadLocalSaleDetail: vi.fn().mockResolvedValueOnce(null).mockResolvedValueOnce({ id: 's-1', _pendingSync: true }),
      },
      expected: { value: { id: 's-1', _pendingSync: true } },
      calls: 1,
    },
    {
      name: 'a 404 the device cannot answer is the cloud’s refusal',
      path: '/api/v1/shop/sales/s-2',
      replies: [{ status: 404, json: cloudError('NOT_FOUND', 'Sale not found') }],
      local: { keepsLocalStore: () => true, isSalesInvoiceDetailGet: () => true },
      expected: { status: 404, code: 'NOT_FOUND', message: 'Invoice not found.' },
      calls: 1,
    },
    {
      name: 'a write is never retried and its network failure reaches the caller',
      path: '/api/v1/shop/sales',
      method: 'POST',
      replies: ['network-error'],
      local: localStore(() => ({ local: true })),
      expected: { thrown: 'Failed to fetch' },
      calls: 1,
    },
    {
      name: 'a write that times out is a time-out after one try',
      path: '/api/v1/shop/customers',
      method: 'post',
      replies: ['hang'],
      local: localStore(() => ({ local: true })),
      expected: { status: 408, code: 'REQUEST_TIMEOUT', message: 'Request timed out — check your connection and try again.' },
      calls: 1,
    },
  ])('$name', async ({ path, method, offline, replies, local, expected, calls }) => {
    online = !offline;
    if (local) setLocalApi(fakeLocalApi(local));
    const { seen } = installFakeCloud(replies);

    const outcome = await settle(apiFetch(path, { method, timeoutMs: 5_000, body: method ? '{}' : undefined }));

    if ('value' in expected) expect(outcome).toEqual({ ok: true, value: expected.value });
    else if ('thrown' in expected) {
      expect(outcome.ok).toBe(false);
      expect((outcome as { error: Error }).error.message).toBe(expected.thrown);
      expect((outcome as { error: Error }).error.name).not.toBe('ApiClientError');
    } else {
      expect(outcome.ok).toBe(false);
      expect((outcome as { error: unknown }).error).toMatchObject({ name: 'ApiClientError', ...expected });
    }
    expect(seen).toHaveLength(calls);
  });

  it('waits 800 ms after a failed read before the one retry', async () => {
    const { seen } = installFakeCloud(['hang']);
    const start = Date.now();
    await settle(apiFetch('/api/v1/organizations/list', { timeoutMs: 2_000 }));
    expect(seen.map((request) => request.at - start)).toEqual([0, 2_000 + GET_RETRY_DELAY_MS]);
    expect(seen[1]?.headers).toEqual(seen[0]?.headers);
  });

  it('has no time-out of its own when none is asked for', async () => {
    const { seen } = installFakeCloud(['hang']);
    let settled = false;
    void apiFetch('/api/v1/organizations/list').finally(() => {
      settled = true;
    });
    await vi.advanceTimersByTimeAsync(600_000);
    expect(settled).toBe(false);
    expect(seen).toHaveLength(1);
  });

  it('gives up at once when the caller cancels', async () => {
    const local = vi.fn(async () => ({ local: true }));
    setLocalApi(fakeLocalApi({ keepsLocalStore: () => true, handleLocalApi: local }));
    const { seen } = installFakeCloud(['hang']);
    const controller = new AbortController();
    const pending = settle(apiFetch('/api/v1/shop/inventory', { signal: controller.signal, timeoutMs: 5_000 }));
    controller.abort();
    const outcome = await pending;
    expect(outcome.ok).toBe(false);
    expect((outcome as { error: Error }).error.name).toBe('AbortError');
    expect(seen).toHaveLength(1);
    expect(local).not.toHaveBeenCalled();
  });
});

describe('apiFetch: the local-first hand-off', () => {
  it('never reaches the network for a call the device claims', async () => {
    online = false;
    const { seen } = installFakeCloud([{ json: { data: 'cloud' } }]);
    setLocalApi(
      fakeLocalApi({
        shouldHandleLocally: (path) => path.startsWith('/api/v1/shop/'),
        handleLocalApi: async (path, init) => ({ path, method: init.method }),
      }),
    );
    expect(await apiFetch('/api/v1/shop/sales?limit=20')).toEqual({ path: '/api/v1/shop/sales?limit=20', method: 'GET' });
    expect(seen).toHaveLength(0);
  });

  it('asks the cloud, never the device, about another branch named for the request', async () => {
    setActiveBranchId('br-main');
    const { seen } = installFakeCloud([{ json: { data: ['station-road stock'] } }]);
    const handle = vi.fn(async () => ['main stock']);
    setLocalApi(fakeLocalApi({ shouldHandleLocally: () => true, handleLocalApi: handle }));
    expect(await apiFetch('/api/v1/shop/inventory', { branchId: 'br-station' })).toEqual(['station-road stock']);
    expect(handle).not.toHaveBeenCalled();
    expect(seen.map((r) => r.headers['x-branch-id'])).toEqual(['br-station']);
    // Naming the active branch changes nothing: the device still answers.
    expect(await apiFetch('/api/v1/shop/inventory', { branchId: 'br-main' })).toEqual(['main stock']);
  });

  const REFUSAL = 'Select a branch before billing offline.';

  it.each<[string, boolean, boolean, readonly string[], Outcome, number, FakeReply?]>([
    ['offline, the device’s refusal reaches the caller', false, true, ['fail'], { ok: false, error: new Error(REFUSAL) }, 0],
    ['online, a local-first write is given to the device once more', true, true, ['fail', 'bill-2'], { ok: true, value: 'bill-2' }, 0],
    ['online, a local-first write failing twice goes to the cloud', true, true, ['fail', 'fail'], { ok: true, value: 'cloud-bill' }, 1],
    ['online, another claimed call that fails goes to the cloud', true, false, ['fail'], { ok: true, value: 'cloud-bill' }, 1],
    // The browser says online while the shop's line is down: the device's refusal, not the lost connection.
    ['online, the cloud out of reach after the device refused twice', true, true, ['fail', 'fail'], { ok: false, error: new Error(REFUSAL) }, 1, 'network-error'],
    ['online, the cloud out of reach for another claimed call', true, false, ['fail'], { ok: false, error: new TypeError('Failed to fetch') }, 1, 'network-error'],
  ])('%s', async (_name, isOnline, localFirst, attempts, expected, cloudCalls, cloudReply = { json: { data: 'cloud-bill' } }) => {
    online = isOnline;
    const { seen } = installFakeCloud([cloudReply]);
    const handle = vi.fn();
    for (const attempt of attempts) {
      handle.mockImplementationOnce(async () => {
        if (attempt === 'fail') throw new Error(REFUSAL);
        return attempt;
      });
    }
    setLocalApi(
      fakeLocalApi({ shouldHandleLocally: () => true, isLocalFirstWrite: () => localFirst, handleLocalApi: handle }),
    );

    expect(await settle(apiFetch('/api/v1/shop/sales', { method: 'POST', body: '{}' }))).toEqual(expected);
    expect(handle).toHaveBeenCalledTimes(attempts.length);
    expect(seen).toHaveLength(cloudCalls);
  });

  it('answers a sale detail from the device first, and asks the cloud when that fails', async () => {
    const { seen } = installFakeCloud([{ json: { data: { id: 's-9', from: 'cloud' } } }]);
    const tryLoad = vi.fn().mockResolvedValueOnce({ id: 's-9', from: 'device' }).mockRejectedValueOnce(new Error('db closed'));
    setLocalApi(
      fakeLocalApi({ keepsLocalStore: () => true, isSalesInvoiceDetailGet: () => true, tryLoadLocalSaleDetail: tryLoad }),
    );
    expect(await apiFetch('/api/v1/shop/sales/s-9')).toEqual({ id: 's-9', from: 'device' });
    expect(seen).toHaveLength(0);
    expect(await apiFetch('/api/v1/shop/sales/s-9')).toEqual({ id: 's-9', from: 'cloud' });
  });

  it('merges the device’s unsynchronised sales into a sales list page', async () => {
    installFakeCloud([{ json: { data: { items: [{ id: 'c-1' }], hasMore: false } } }]);
    const merge = vi.fn(async (_path: string, params: URLSearchParams, page: unknown) => ({
      ...(page as object),
      status: params.get('status'),
      merged: true,
    }));
    setLocalApi(
      fakeLocalApi({ keepsLocalStore: () => true, isSalesInvoiceListGet: () => true, mergePendingLocalSalesIntoListPage: merge }),
    );
    expect(await apiFetch('/api/v1/shop/sales?status=COMPLETED')).toEqual({
      items: [{ id: 'c-1' }],
      hasMore: false,
      status: 'COMPLETED',
      merged: true,
    });
  });
});

describe('apiFetch: answers and refusals', () => {
  it.each<[string, FakeReply, { status: number; code: string; message: string }]>([
    ['a refusal with its code and message', { status: 409, json: cloudError('CONFLICT', 'Vendor not found') }, { status: 409, code: 'CONFLICT', message: 'Vendor not found.' }],
    ['a code without a message', { status: 403, json: cloudError('FORBIDDEN') }, { status: 403, code: 'FORBIDDEN', message: "You don't have permission to do this. Ask your owner or manager." }],
    ['a failure without a code is told as unknown', { status: 500, json: { error: { message: 'boom' } } }, { status: 500, code: 'UNKNOWN', message: 'Something went wrong. Please try again.' }],
    ['a failure that is no JSON', { status: 502, text: '<html>Bad gateway</html>' }, { status: 502, code: 'UNKNOWN', message: 'Something went wrong. Please try again.' }],
    ['validation details', { status: 400, json: cloudError('VALIDATION_ERROR', 'Invalid', [{ path: ['customerName'], code: 'invalid_type', received: 'undefined' }]) }, { status: 400, code: 'VALIDATION_ERROR', message: 'Please fill in customer name' }],
    ['a rate limit with its wait', { status: 429, json: cloudError('RATE_LIMITED', 'Too many requests', { retryAfterSec: 1 }) }, { status: 429, code: 'RATE_LIMITED', message: 'Too many attempts. Try again in 1 second.' }],
    ['a success that is no JSON', { status: 200, text: '<html>Sign in to the Wi-Fi</html>' }, { status: 200, code: 'UNKNOWN', message: 'Something went wrong. Please try again.' }],
    ['a success without data', { status: 200, json: { ok: true } }, { status: 200, code: 'UNKNOWN', message: 'Something went wrong. Please try again.' }],
  ])('%s', async (_name, reply, expected) => {
    installFakeCloud([reply]);
    await expect(apiFetch('/api/v1/shop/suppliers', { method: 'POST', body: '{}' })).rejects.toMatchObject({
      name: 'ApiClientError',
      ...expected,
    });
  });

  it('answers the envelope’s data, null included', async () => {
    installFakeCloud([{ json: { data: null } }, { status: 201, json: { data: { id: 'p-1' } } }]);
    expect(await apiFetch('/api/v1/shop/held-bills/h-1')).toBeNull();
    expect(await apiFetch('/api/v1/shop/purchases', { method: 'POST', body: '{}' })).toEqual({ id: 'p-1' });
  });
});
