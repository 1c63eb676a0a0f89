// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createSaleOffline } from '../writes/createSaleOffline';
import { createTestDevice, releaseTestDevice, ORG, type TestDevice } from '../writes/writes.testkit';
import { GOODWILL_EXCHANGE_PATH, sendWaitingGoodwillExchanges } from './goodwillExchanges';
import type { SyncDeps } from './syncDeps';

let device: TestDevice;

beforeEach(async () => {
  device = createTestDevice();
  await device.seed('inventory', [{ id: 'inv-cap', quantity: 1 }]);
  await createSaleOffline(ORG, {
    clientId: 'bill-1',
    totalRupees: 100,
    items: [{ name: 'Shirt', qty: 1, priceRupees: 400 }],
    exchangeInLines: [{ name: 'Cap', qty: 1, priceRupees: 300, inventoryItemId: 'inv-cap', goodwillExchange: true, exchangeSource: { shopSaleId: null, lineKey: null } }],
  });
});

afterEach(() => releaseTestDevice());

function depsWith(fetch: SyncDeps['fetch']): SyncDeps {
  return { db: () => device.db, fetch, timeouts: { push: 1, small: 1, pull: 1 } } as unknown as SyncDeps;
}

describe('goodwill exchanges kept with their bill', () => {
  it('wait for the bill to reach the cloud, are sent once confirmed, and retried while the cloud fails', async () => {
    const fetch = vi.fn(async () => ({ id: 'bill-1-goodwill', returnNumber: 'GW-BILL-1-G', goodwill: true }));
    await sendWaitingGoodwillExchanges(depsWith(fetch as SyncDeps['fetch']), ORG);
    expect(fetch).not.toHaveBeenCalled();

    await device.db.markOutbox('bill-1', 'DONE');
    const failing = vi.fn(async () => Promise.reject(new Error('offline')));
    await sendWaitingGoodwillExchanges(depsWith(failing as SyncDeps['fetch']), ORG);
    expect(await device.data('returns', 'bill-1-goodwill')).toMatchObject({ _pendingSync: true });

    await sendWaitingGoodwillExchanges(depsWith(fetch as SyncDeps['fetch']), ORG);
    expect(fetch).toHaveBeenCalledTimes(1);
    const [path, init] = fetch.mock.calls[0] as unknown as [string, RequestInit];
    expect(path).toBe(GOODWILL_EXCHANGE_PATH);
    expect(init.headers).toEqual({ 'Idempotency-Key': 'bill-1-goodwill' });
    expect(JSON.parse(String(init.body))).toMatchObject({ clientId: 'bill-1-goodwill', linkedExchangeSaleId: 'bill-1', lines: [{ name: 'Cap', returnQty: 1, creditRupees: 300 }] });
    expect(await device.data('returns', 'bill-1-goodwill')).toEqual({ id: 'bill-1-goodwill', returnNumber: 'GW-BILL-1-G', goodwill: true });

    await sendWaitingGoodwillExchanges(depsWith(fetch as SyncDeps['fetch']), ORG);
    expect(fetch).toHaveBeenCalledTimes(1);
  });
});
