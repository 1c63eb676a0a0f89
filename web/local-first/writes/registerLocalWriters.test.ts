// @vitest-environment jsdom
import 'fake-indexeddb/auto';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { apiFetch, noLocalApi, setLocalApi } from '@/foundation/api';
import { getLocalDb } from '../db/getLocalDb';
import { handleLocalApi } from '../api/handleLocalApi';
import { localFirstApi } from '../api/localFirstApi';
import { getLocalWriters } from '../api/localWriters';
import { setSyncHubShellDetection } from '../sync/syncHub';
import { createSaleOffline, registerLocalWriters } from './index';
import { createTestDevice, releaseTestDevice, type TestDevice } from './writes.testkit';

let device: TestDevice;

beforeEach(async () => {
  device = createTestDevice({ db: getLocalDb() });
  setLocalApi(localFirstApi);
  setSyncHubShellDetection(() => true);
  await device.seed('inventory', [{ id: 'inv-1', quantity: 4, stockVersion: 1 }]);
  await device.seed('customers', [{ id: 'cust-1', name: 'Asha', phone: '9876543210' }]);
  await device.seed('staff', [{ id: 'st-1', name: 'Meena', attendanceBarcode: 'SA-0001' }]);
});

afterEach(() => {
  setLocalApi(noLocalApi);
  setSyncHubShellDetection(null);
  releaseTestDevice();
});

const send = (path: string, method: string, body: unknown) => handleLocalApi(path, { method, body: JSON.stringify(body) });

it('plugs in on import', () => {
  registerLocalWriters();
  expect(getLocalWriters().createSaleOffline).toBe(createSaleOffline);
});

it('bills through the API client on the device, the path giving the bill kind', async () => {
  const sale = await apiFetch<Record<string, unknown>>('/api/v1/shop/tax-invoices', {
    method: 'POST',
    body: JSON.stringify({ items: [{ name: 'Soap', qty: 1, priceRupees: 40, inventoryItemId: 'inv-1' }], totalRupees: 40 }),
  });
  expect(sale).toMatchObject({ invoiceKind: 'TAX', billNumber: expect.stringMatching(/^Z\/\d\d-\d\d\/\d{4}$/), totalPaise: '4000', _pendingSync: true });
  expect(await device.data('inventory', 'inv-1')).toMatchObject({ quantity: 3, stockVersion: 2 });
  const page = await apiFetch<{ items: { id: string }[] }>('/api/v1/shop/sales?limit=10');
  expect(page.items.map((row) => row.id)).toContain(sale.id);
});

describe('every write route reaches its writer', () => {
  it.each<[string, string, string, unknown, (answer: unknown) => Promise<void>]>([
    ['POST', '/api/v1/shop/expenses', 'expense.create', { amountRupees: 20 }, async (answer) => {
      expect(await device.data('expenses', String((answer as { id: string }).id))).toMatchObject({ amountRupees: 20 });
    }],
    ['POST', '/api/v1/shop/purchases', 'purchase.create', { supplierName: 'Mehta', lines: [{ productName: 'Sugar', quantity: 2, rateRupees: 40 }] }, async (answer) => {
      expect(answer).toMatchObject({ id: expect.any(String), supplier: { name: 'Mehta' }, items: [{ productName: 'Sugar', quantity: 2, ratePaise: '4000' }] });
    }],
    ['POST', '/api/v1/shop/customers', 'customer.upsert', { name: 'Ravi' }, async (answer) => {
      expect(await device.data('customers', String((answer as { id: string }).id))).toMatchObject({ name: 'Ravi' });
    }],
    ['POST', '/api/v1/shop/udhaar/payments', 'udhaar.payment', { customerId: 'cust-1', amountRupees: 5 }, async () => undefined],
    ['PATCH', '/api/v1/shop/customers/cust-1', 'customer.upsert', { name: 'Asha Rao' }, async (answer) => {
      expect(answer).toMatchObject({ id: 'cust-1', name: 'Asha Rao', phone: '9876543210' });
    }],
    ['PATCH', '/api/v1/shop/inventory/inv-1', 'stock.adjust', { quantity: 9 }, async () => {
      expect(await device.data('inventory', 'inv-1')).toMatchObject({ quantity: 9, stockVersion: 2 });
    }],
    ['POST', '/api/v1/shop/returns', 'return.create', { lines: [{ inventoryItemId: 'inv-1', returnQty: 1 }] }, async (answer) => {
      expect(answer).toMatchObject({ type: 'RETURN', refundAmountPaise: '0' });
    }],
    ['POST', '/api/v1/staff/attendance/scan', 'attendance.check_in', { barcode: 'SA-0001' }, async (answer) => {
      expect(answer).toMatchObject({ action: 'CHECKED_IN', staffId: 'st-1' });
    }],
  ])('%s %s queues %s', async (method, path, kind, body, check) => {
    // The page database outlives each case: count this call's change among the earlier ones.
    const ofKind = async () => (await device.outbox()).filter((row) => row.kind === kind).length;
    const before = await ofKind();
    await check(await send(path, method, body));
    expect(await ofKind()).toBe(before + 1);
  });

  it('puts the scan failure code in front of its text', async () => {
    await expect(send('/api/v1/staff/attendance/scan', 'POST', { barcode: 'SA-0404' })).rejects.toThrow('STAFF_NOT_RECOGNIZED: Staff not recognized.');
  });

  it('enrols a member through the membership route', async () => {
    await device.seedMeta({ invoiceSettings: { engagement: { membership: { enabled: true } } } });
    const answer = await send('/api/v1/shop/engagement/membership/enroll', 'POST', { customerId: 'cust-1', type: 'YEARLY', feeRupees: 100 });
    expect(answer).toMatchObject({ membership: { type: 'YEARLY', status: 'ACTIVE', customerId: 'cust-1' }, billNumber: expect.stringMatching(/^RTL\//) });
  });
});
