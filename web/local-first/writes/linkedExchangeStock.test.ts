// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { localReturnableLines } from '../api/returnRoutes';
import { createReturnOffline } from './createReturnOffline';
import { createSaleOffline } from './createSaleOffline';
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

describe('an exchange bill stored on the device', () => {
  const bill = (exchangeInLines: Record<string, unknown>[]) => ({
    clientId: 'new-bill',
    invoiceKind: 'TAX',
    paymentMethod: 'UPI',
    staffId: 'st-1',
    salesBoyName: 'Ravi',
    totalRupees: 700,
    items: [{ inventoryItemId: 'inv-saree', name: 'Saree', qty: 1, priceRupees: 700 }],
    exchangeInLines,
  });
  const linked = { name: 'Kurta', qty: 1, priceRupees: 500, inventoryItemId: 'inv-kurta', exchangeSource: { shopSaleId: 'orig-1', lineKey: kurtaKey } };

  it('stores its return against the original bill in the same write, queued after the bill, replacement stock taken once', async () => {
    await createSaleOffline(ORG, bill([linked]));
    expect((await device.data('inventory', 'inv-saree'))?.quantity).toBe(8);
    expect((await device.data('inventory', 'inv-kurta'))?.quantity).toBe(9);
    const rows = await device.outbox();
    expect(rows.map((row) => [row.kind, row.id])).toEqual([
      ['sale.create', 'new-bill'],
      ['return.create', 'new-bill-exchange'],
    ]);
    expect(rows[1]?.payload).toMatchObject({ shopSaleId: 'orig-1', type: 'EXCHANGE', linkedExchangeSaleId: 'new-bill', refundMethod: 'UPI', staffId: 'st-1', staffName: 'Ravi' });
    const stored = await device.data('returns', 'new-bill-exchange');
    expect(stored).toMatchObject({ shopSaleId: 'orig-1', exchangeSale: { id: 'new-bill' } });
    expect(localReturnableLines(sale, [stored!])[0]).toMatchObject({ remainingQty: 1 });
    // The counter's own follow-up is answered from what is stored: nothing is recorded twice.
    await createReturnOffline(ORG, { ...(rows[1]?.payload ?? {}) });
    expect(await device.outbox()).toHaveLength(2);
    expect((await device.data('inventory', 'inv-kurta'))?.quantity).toBe(9);
  });

  it('keeps a goodwill exchange waiting with the bill, its goods back on the shelf', async () => {
    await createSaleOffline(ORG, bill([{ name: 'Cap', qty: 2, priceRupees: 250, inventoryItemId: 'inv-kurta', goodwillExchange: true, exchangeSource: { shopSaleId: null, lineKey: null } }]));
    expect((await device.outbox()).map((row) => row.kind)).toEqual(['sale.create']);
    expect((await device.data('inventory', 'inv-kurta'))?.quantity).toBe(10);
    expect(await device.data('returns', 'new-bill-goodwill')).toMatchObject({
      goodwill: true,
      linkedExchangeSaleId: 'new-bill',
      returnValuePaise: '50000',
      exchangeValuePaise: '70000',
      additionalPaidPaise: '20000',
      refundAmountPaise: '0',
      _pendingSync: true,
      goodwillRequest: { clientId: 'new-bill-goodwill', lines: [{ inventoryItemId: 'inv-kurta', name: 'Cap', returnQty: 2, creditRupees: 250 }] },
    });
  });

  it.each([
    ['a returned line without its bill line', { ...linked, exchangeSource: { shopSaleId: 'orig-1', lineKey: null } }, 'Exchange lines are missing the original bill reference'],
    ['more back than is still returnable', { ...linked, qty: 3 }, 'Only 2 of Kurta can still be returned on this bill.'],
  ])('refuses %s and stores nothing', async (_case, line, text) => {
    await expect(createSaleOffline(ORG, bill([line]))).rejects.toThrow(text);
    expect(await device.outbox()).toEqual([]);
    expect(await device.data('sales', 'new-bill')).toBeNull();
    expect((await device.data('inventory', 'inv-saree'))?.quantity).toBe(9);
  });
});
