// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { localReturnableLines } from '../api/returnRoutes';
import { createReturnOffline } from './createReturnOffline';
import { createTestDevice, releaseTestDevice, ORG, type TestDevice } from './writes.testkit';

let device: TestDevice;
const sale = { id: 'orig-1', billNumber: 'MAIN/26-27/0001', itemsJson: [{ name: 'Kurta', qty: 2, priceRupees: 500, inventoryItemId: 'inv-kurta' }] };
const [kurtaKey] = localReturnableLines(sale, []).map((line) => String(line.lineKey));

beforeEach(async () => {
  device = createTestDevice();
  await device.seed('sales', [sale]);
  await device.seed('inventory', [
    { id: 'inv-kurta', quantity: 8, stockVersion: 1 },
    { id: 'inv-saree', quantity: 9, stockVersion: 1 },
  ]);
});

afterEach(() => releaseTestDevice());

describe('the replacement of an exchange', () => {
  it.each([
    ['billed on a new bill is not taken off again', { linkedExchangeSaleId: 'new-1' }, 9],
    ['of a wizard exchange is taken off here', {}, 8],
  ])('%s', async (_case, link, sareeStock) => {
    await createReturnOffline(ORG, {
      clientId: 'x-1',
      type: 'EXCHANGE',
      shopSaleId: 'orig-1',
      lines: [{ lineKey: kurtaKey, returnQty: 1 }],
      exchangeItems: [{ inventoryItemId: 'inv-saree', name: 'Saree', qty: 1, priceRupees: 700 }],
      ...link,
    });
    expect((await device.data('inventory', 'inv-kurta'))?.quantity).toBe(9);
    expect((await device.data('inventory', 'inv-saree'))?.quantity).toBe(sareeStock);
  });
});
