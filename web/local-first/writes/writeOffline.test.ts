// @vitest-environment jsdom
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { writeOffline } from './writeOffline';
import { createTestDevice, releaseTestDevice, ORG, type TestDevice } from './writes.testkit';

let device: TestDevice;

beforeEach(() => {
  device = createTestDevice();
});

afterEach(() => releaseTestDevice());

it('stores the record with its change and keeps a client identifier the payload names', async () => {
  const id = await writeOffline(ORG, 'expense.create', { clientId: ' exp-1 ', amountRupees: 10 }, { store: 'expenses', id: 'exp-1', data: { id: 'exp-1' } });
  expect(id).toBe('exp-1');
  expect(await device.data('expenses', 'exp-1')).toEqual({ id: 'exp-1' });
  expect(await device.outbox()).toEqual([expect.objectContaining({ id: 'exp-1', kind: 'expense.create', payload: { clientId: 'exp-1', amountRupees: 10 } })]);
  // The same identifier again queues nothing new and leaves the record alone.
  await writeOffline(ORG, 'expense.create', { clientId: 'exp-1', amountRupees: 99 }, { store: 'expenses', id: 'exp-1', data: { id: 'exp-1', changed: true } });
  expect(await device.outbox()).toHaveLength(1);
  expect(await device.data('expenses', 'exp-1')).toEqual({ id: 'exp-1' });
});

it.each([
  [true, [[ORG, { force: true }]]],
  [false, []],
])('online=%s: a new identifier and the forced sync %j', async (online, runs) => {
  device.online.value = online;
  const id = await writeOffline(ORG, 'udhaar.payment', { amountRupees: 5 });
  expect(id).toMatch(/^[0-9a-f-]{36}$/);
  expect((await device.outbox())[0]?.payload).toEqual({ amountRupees: 5, clientId: id });
  expect(vi.mocked(device.engine.runSync).mock.calls).toEqual(runs);
});
