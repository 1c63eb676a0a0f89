// @vitest-environment jsdom
import { afterEach, beforeEach, expect, it } from 'vitest';
import { adjustStockOffline, STOCK_QUANTITY_TEXT } from './adjustStockOffline';
import { createTestDevice, releaseTestDevice, ORG, type TestDevice } from './writes.testkit';

let device: TestDevice;

beforeEach(async () => {
  device = createTestDevice();
  await device.seed('inventory', [
    { id: 'with-version', quantity: 5, stockVersion: 3 },
    { id: 'without-version', quantity: 5 },
  ]);
});

afterEach(() => releaseTestDevice());

it.each([
  // row, new quantity, stored version afterwards (null: no row), version queued
  ['with-version', 12, 4, 3],
  ['without-version', 0, 1, undefined],
  ['missing', 2, null, undefined],
])('a count of %s', async (id, quantity, storedVersion, queuedVersion) => {
  const clientId = await adjustStockOffline(ORG, id, quantity);
  const row = await device.data('inventory', id);
  if (storedVersion === null) expect(row).toBeNull();
  else expect(row).toMatchObject({ quantity, stockVersion: storedVersion });
  const [queued] = await device.outbox();
  expect(queued).toMatchObject({ id: clientId, kind: 'stock.adjust' });
  expect(queued?.payload).toEqual({ inventoryItemId: id, quantity, clientId, ...(queuedVersion === undefined ? {} : { stockVersion: queuedVersion }) });
});

it('queues each count over the version the one before it left', async () => {
  await adjustStockOffline(ORG, 'with-version', 10);
  await adjustStockOffline(ORG, 'with-version', 9);
  expect((await device.outbox()).map((row) => row.payload.stockVersion)).toEqual([3, 4]);
  expect(await device.data('inventory', 'with-version')).toMatchObject({ quantity: 9, stockVersion: 5 });
});

it('refuses a quantity that is no number', async () => {
  await expect(adjustStockOffline(ORG, 'with-version', Number.NaN)).rejects.toThrow(STOCK_QUANTITY_TEXT);
  expect(await device.outbox()).toEqual([]);
});
