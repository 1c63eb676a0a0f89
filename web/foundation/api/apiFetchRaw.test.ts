import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { apiFetchRaw } from './apiFetchRaw';
import { setApiRuntime } from './apiRuntime';
import { cloudError, fakeLocalApi, installFakeCloud } from './fakeCloud.testkit';
import { setLocalApi } from './localApiPort';

let online = true;

beforeEach(() => {
  online = true;
  setApiRuntime({ isOnline: () => online });
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  setApiRuntime(null);
  setLocalApi(null);
});

describe('apiFetchRaw', () => {
  it('answers the whole body and adds no content type', async () => {
    const { seen } = installFakeCloud([{ json: { desktop: { latest: '1.0.3' } } }]);
    expect(await apiFetchRaw('/api/v1/app/version', { method: 'POST', body: '{}' })).toEqual({ desktop: { latest: '1.0.3' } });
    expect(seen[0]?.headers).not.toHaveProperty('content-type');
  });

  it('raises the time-out itself, after one try', async () => {
    vi.useFakeTimers();
    const { seen } = installFakeCloud(['hang']);
    const pending = apiFetchRaw('/api/v1/organizations/list', { timeoutMs: 1_000 });
    const outcome = expect(pending).rejects.toMatchObject({ name: 'FetchTimeoutError' });
    await vi.runAllTimersAsync();
    await outcome;
    expect(seen).toHaveLength(1);
  });

  it('turns a refusal into the sentence to show', async () => {
    installFakeCloud([{ status: 404, json: cloudError('NOT_FOUND', 'Purchase not found') }]);
    await expect(apiFetchRaw('/api/v1/shop/purchases/p-1')).rejects.toMatchObject({
      name: 'ApiClientError',
      status: 404,
      code: 'NOT_FOUND',
      message: 'Purchase not found.',
    });
  });

  it.each<[string, 'network-error' | { status: number }]>([
    ['a network failure', 'network-error'],
    ['a failure answer', { status: 500 }],
  ])('answers a read from the device after %s', async (_name, reply) => {
    installFakeCloud([reply]);
    setLocalApi(fakeLocalApi({ keepsLocalStore: () => true, handleLocalApi: async () => ({ local: true }) }));
    expect(await apiFetchRaw('/api/v1/sync/status')).toEqual({ local: true });
  });

  it('gives a claimed call to the device once; offline its refusal stands, online the cloud answers', async () => {
    const { seen } = installFakeCloud([{ json: { from: 'cloud' } }]);
    const handle = vi.fn(async () => {
      throw new Error('Organization context required');
    });
    setLocalApi(fakeLocalApi({ shouldHandleLocally: () => true, handleLocalApi: handle }));
    online = false;
    await expect(apiFetchRaw('/api/v1/shop/dashboard')).rejects.toThrow('Organization context required');
    online = true;
    expect(await apiFetchRaw('/api/v1/shop/dashboard')).toEqual({ from: 'cloud' });
    expect(handle).toHaveBeenCalledTimes(2);
    expect(seen).toHaveLength(1);
  });
});
