// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { LocalDataStore } from '../db/localStores';
import { createExpenseOffline } from './createExpenseOffline';
import { createPurchaseOffline } from './createPurchaseOffline';
import { recordUdhaarPaymentOffline, waitingUdhaarPayments } from './recordUdhaarPaymentOffline';
import { upsertCustomerOffline } from './upsertCustomerOffline';
import { createTestDevice, releaseTestDevice, ORG, type TestDevice } from './writes.testkit';

let device: TestDevice;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date('2026-12-15T10:00:00Z'));
  device = createTestDevice();
});

afterEach(() => {
  releaseTestDevice();
  vi.useRealTimers();
});

type Writer = (orgId: string, request: Record<string, unknown>) => Promise<string>;

describe.each<[string, Writer, LocalDataStore, string, Record<string, unknown>]>([
  ['purchase', createPurchaseOffline, 'purchases', 'purchase.create', { supplierName: 'Mehta Traders', totalRupees: 1200 }],
  ['expense', createExpenseOffline, 'expenses', 'expense.create', { category: 'Rent', amountRupees: 5000 }],
  ['customer', upsertCustomerOffline, 'customers', 'customer.upsert', { name: 'Asha', phone: '9876543210' }],
])('a new %s', (_what, write, store, kind, request) => {
  it('is stored as not yet synchronised and queued under one identifier', async () => {
    const id = await write(ORG, request);
    expect(await device.data(store, id)).toEqual({ ...request, id, createdAt: '2026-12-15T10:00:00.000Z', _pendingSync: true });
    expect(await device.outbox()).toEqual([expect.objectContaining({ id, kind, status: 'PENDING', payload: { ...request, clientId: id } })]);
  });

  it('keeps the client identifier it was sent, and is made once for it', async () => {
    const ids = await Promise.all([write(ORG, { ...request, clientId: 'given-1' }), write(ORG, { ...request, clientId: 'given-1' })]);
    expect(ids).toEqual(['given-1', 'given-1']);
    expect(await device.all(store)).toHaveLength(1);
    expect(await device.outbox()).toHaveLength(1);
  });
});

describe('a credit payment', () => {
  it('is queued with its client identifier and changes nothing on the device', async () => {
    const request = { customerId: 'cust-1', amountRupees: 500, clientId: 'pay-1' };
    expect(await recordUdhaarPaymentOffline(ORG, request)).toBe('pay-1');
    expect(await recordUdhaarPaymentOffline(ORG, request)).toBe('pay-1');
    expect(await device.outbox()).toEqual([expect.objectContaining({ id: 'pay-1', kind: 'udhaar.payment', payload: request })]);
    expect(await device.all('creditEntries')).toEqual([]);
    const fresh = await recordUdhaarPaymentOffline(ORG, { customerId: 'cust-1', amountRupees: 100 });
    expect(fresh).not.toBe('pay-1');
    expect(await device.outbox()).toHaveLength(2);
  });

  it('waits for the cloud as its account’s payment only while its change is on the way', async () => {
    for (const [clientId, creditId, amountRupees] of [['pay-a', 'credit-1', 250.5], ['pay-b', 'credit-2', 80], ['pay-c', 'credit-1', 40]] as const)
      await recordUdhaarPaymentOffline(ORG, { clientId, creditId, amountRupees });
    await createExpenseOffline(ORG, { clientId: 'exp-1', creditId: 'credit-1', amountRupees: 10 });
    expect(await waitingUdhaarPayments(ORG, 'credit-1')).toEqual([
      { clientId: 'pay-a', amountRupees: 250.5, createdAt: '2026-12-15T10:00:00.000Z' },
      { clientId: 'pay-c', amountRupees: 40, createdAt: '2026-12-15T10:00:00.000Z' },
    ]);
    // Sent, retrying and applied, given up: only those still on their way are waiting.
    for (const [status, waits] of [['SYNCING', true], ['ERROR', true], ['DONE', false], ['DEAD', false], ['DISMISSED', false]] as const) {
      await device.db.markOutbox('pay-a', status);
      const ids = (await waitingUdhaarPayments(ORG, 'credit-1')).map((p) => p.clientId);
      expect(ids.includes('pay-a'), status).toBe(waits);
    }
  });
});
