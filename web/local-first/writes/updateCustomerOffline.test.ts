// @vitest-environment jsdom
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { updateCustomerOffline } from './updateCustomerOffline';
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

it('queues each edit of a customer made offline as its own change, after the one that created it', async () => {
  const id = await upsertCustomerOffline(ORG, { name: 'Asha', phone: '9876543210' });
  vi.setSystemTime(new Date('2026-12-15T10:05:00Z'));
  const edited = await updateCustomerOffline(ORG, id, { name: 'Asha Rao', gstin: '29ABCDE1234F1Z5' });
  vi.setSystemTime(new Date('2026-12-15T10:06:00Z'));
  await updateCustomerOffline(ORG, id, { phone: '9876543211' });

  expect(edited).toMatchObject({ id, name: 'Asha Rao', phone: '9876543210', gstin: '29ABCDE1234F1Z5', updatedAt: '2026-12-15T10:05:00.000Z', _pendingSync: true });
  expect(await device.data('customers', id)).toMatchObject({ name: 'Asha Rao', phone: '9876543211', gstin: '29ABCDE1234F1Z5' });
  const rows = await device.outbox();
  expect(rows.map((row) => [row.kind, row.status])).toEqual([
    ['customer.upsert', 'PENDING'],
    ['customer.upsert', 'PENDING'],
    ['customer.upsert', 'PENDING'],
  ]);
  expect(rows[0]?.id).toBe(id);
  expect(new Set(rows.map((row) => row.id)).size).toBe(3);
  expect(rows.slice(1).map((row) => row.payload)).toEqual([
    { customerId: id, name: 'Asha Rao', phone: '9876543210', gstin: '29ABCDE1234F1Z5', clientId: rows[1]?.id },
    { customerId: id, name: 'Asha Rao', phone: '9876543211', gstin: '29ABCDE1234F1Z5', clientId: rows[2]?.id },
  ]);
});

it('makes an edit sent twice with its client identifier once', async () => {
  await device.seed('customers', [{ id: 'cust-1', name: 'Ravi' }]);
  await updateCustomerOffline(ORG, 'cust-1', { name: 'Ravi K', clientId: 'edit-1' });
  const again = await updateCustomerOffline(ORG, 'cust-1', { name: 'Ravi K', clientId: 'edit-1' });
  expect(again).toMatchObject({ id: 'cust-1', name: 'Ravi K' });
  expect(again).not.toHaveProperty('clientId');
  expect(await device.outbox()).toEqual([expect.objectContaining({ id: 'edit-1', payload: { customerId: 'cust-1', name: 'Ravi K', phone: null, gstin: null, clientId: 'edit-1' } })]);
});

it.each(['nobody', '  '])('answers null for a customer the device lacks (%j) and queues nothing', async (id) => {
  expect(await updateCustomerOffline(ORG, id, { name: 'X' })).toBeNull();
  expect(await device.outbox()).toEqual([]);
});
