// @vitest-environment jsdom
import { IDBObjectStore } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setActiveBranchId } from '@/foundation/api';
import { useAuthStore } from '@/foundation/session';
import { createSaleOffline } from './createSaleOffline';
import { createTestDevice, releaseTestDevice, BRANCH, ORG, type TestDevice } from './writes.testkit';

let device: TestDevice;

const shirt = { id: 'inv-shirt', name: 'Shirt', quantity: 10, stockVersion: 4 };
const cap = { id: 'inv-cap', name: 'Cap', quantity: 2 };

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date('2026-12-15T10:00:00Z'));
  device = createTestDevice();
  await device.seedMeta({ storeCode: 'MAIN', billSeq: 6 });
  await device.seed('inventory', [shirt, cap]);
});

afterEach(() => {
  releaseTestDevice();
  vi.useRealTimers();
});

describe('bill numbers', () => {
  it.each([
    // request, bill number, tax counter, retail counter
    [{ invoiceKind: 'TAX' }, 'MAIN/26-27/0007', 7, 0],
    [{ invoiceKind: 'TAX', billNumber: '   ' }, 'MAIN/26-27/0007', 7, 0],
    [{ invoiceKind: 'RETAIL' }, 'RTL/26-27/0001', 6, 1],
    [{ invoiceKind: 'TAX', billNumber: ' KEPT/9 ' }, 'KEPT/9', 6, 0],
    [{ invoiceKind: 'RETAIL', billNumber: 'R-77' }, 'R-77', 6, 0],
  ])('%o is numbered %s', async (request, billNumber, billSeq, billSeqRetail) => {
    const sale = await createSaleOffline(ORG, { ...request, items: [] });
    expect(sale.billNumber).toBe(billNumber);
    expect(await device.db.getMeta(ORG)).toMatchObject({ billSeq, billSeqRetail });
  });

  it('stores a retail bill without tax whatever the request says', async () => {
    const sale = await createSaleOffline(ORG, { invoiceKind: 'RETAIL', taxRatePercent: 18, taxIncluded: true, items: [] });
    expect(await device.data('sales', String(sale.id))).toMatchObject({ invoiceKind: 'RETAIL', taxRatePercent: 0, taxIncluded: false });
    const [row] = await device.outbox();
    expect(row?.payload).toMatchObject({ invoiceKind: 'RETAIL', taxRatePercent: 0, taxIncluded: false });
  });
});

describe('walk-in customers', () => {
  it('creates a customer for a new mobile number and finds it again however the number is written', async () => {
    const first = await createSaleOffline(ORG, { customerPhone: '+91 98765 43210', items: [] });
    const second = await createSaleOffline(ORG, { customerPhone: '09876543210', customerName: 'Someone else', items: [] });
    const third = await createSaleOffline(ORG, { customerPhone: '98765 43210', items: [] });
    const customers = await device.all('customers');
    expect(customers).toEqual([{ id: first.customerId, name: 'Walk-in', phone: '9876543210', gstin: null, _pendingSync: true }]);
    expect(second.customerId).toBe(first.customerId);
    expect(third.customerId).toBe(first.customerId);
  });

  it.each<[Record<string, unknown>, Record<string, unknown> | null]>([
    // request, expected customer (null: none is created)
    [{ customerPhone: '98765 43211', customerName: '  Asha ', customerGstin: '29ABCDE1234F1Z5' }, { name: 'Asha', phone: '9876543211', gstin: '29ABCDE1234F1Z5' }],
    [{ customerPhone: '12345' }, null],
    [{ customerPhone: '' }, null],
    [{ customerId: ' cust-9 ', customerPhone: '98765 43212' }, null],
  ])('%o', async (request, expected) => {
    const sale = await createSaleOffline(ORG, { ...request, items: [] });
    const customers = await device.all('customers');
    if (expected === null) {
      expect(customers).toEqual([]);
      expect(sale.customerId).toBe(request.customerId ? 'cust-9' : null);
    } else {
      expect(customers).toEqual([expect.objectContaining({ ...expected, id: sale.customerId })]);
    }
  });
});

describe('the stored bill', () => {
  it('takes stock off, stamps each line with the stock version it saw, and queues the bill', async () => {
    const sale = await createSaleOffline(ORG, {
      clientId: 'sale-1',
      paymentMethod: 'UPI',
      totalRupees: 105.5,
      gstRupees: -3,
      pricingJson: { subtotalRupees: 105.5 },
      items: [
        { name: 'Shirt', qty: 2, priceRupees: 50, inventoryItemId: 'inv-shirt' },
        { name: 'Cap', qty: 1, priceRupees: 5.5, inventoryItemId: 'inv-cap' },
        { name: 'Shirt', qty: 1, priceRupees: 0, inventoryItemId: 'inv-shirt' },
        { name: 'Gone', qty: 1, priceRupees: 1, inventoryItemId: 'inv-unknown' },
        { name: 'Service', qty: 1, priceRupees: 0 },
      ],
    });
    expect(await device.data('inventory', 'inv-shirt')).toMatchObject({ quantity: 7, stockVersion: 6 });
    expect(await device.data('inventory', 'inv-cap')).toMatchObject({ quantity: 1, stockVersion: 1 });
    expect(await device.data('inventory', 'inv-unknown')).toBeNull();
    expect(sale.items).toEqual([
      expect.objectContaining({ inventoryItemId: 'inv-shirt', stockVersion: 4 }),
      expect.objectContaining({ inventoryItemId: 'inv-cap', stockVersion: 0 }),
      expect.objectContaining({ inventoryItemId: 'inv-shirt', stockVersion: 4 }),
      expect.objectContaining({ inventoryItemId: 'inv-unknown', stockVersion: 0 }),
      { name: 'Service', qty: 1, priceRupees: 0 },
    ]);
    expect(sale).toMatchObject({
      id: 'sale-1',
      organizationId: ORG,
      branchId: BRANCH,
      billNumber: 'MAIN/26-27/0007',
      status: 'COMPLETED',
      _pendingSync: true,
      totalPaise: '10550',
      gstPaise: '0',
      paymentMethod: 'UPI',
      createdAt: '2026-12-15T10:00:00.000Z',
      invoiceKind: 'TAX',
      customerName: null,
    });
    expect((await device.data('sales', 'sale-1'))?.itemsJson).toEqual(sale.items);
    const rows = await device.outbox();
    expect(rows).toHaveLength(1);
    expect(rows[0]).toMatchObject({
      id: 'sale-1',
      kind: 'sale.create',
      status: 'PENDING',
      payload: { clientId: 'sale-1', billNumber: 'MAIN/26-27/0007', branchId: BRANCH, clientCreatedAt: '2026-12-15T10:00:00.000Z', items: sale.items },
    });
  });

  it("keeps a restaurant bill's table on the stored bill and on its push", async () => {
    await createSaleOffline(ORG, { clientId: 'sale-t2', tableId: 'table-t2', items: [{ name: 'Dal', qty: 1, priceRupees: 240 }] });
    expect(await device.data('sales', 'sale-t2')).toMatchObject({ tableId: 'table-t2' });
    expect((await device.outbox())[0]?.payload).toMatchObject({ tableId: 'table-t2' });
  });

  it('answers "CASH" when the request names no payment', async () => {
    const sale = await createSaleOffline(ORG, { items: [] });
    expect(sale.paymentMethod).toBe('CASH');
  });

  it('names the signed-in person as its maker on the device, leaving the push to the cloud to stamp', async () => {
    const before = useAuthStore.getState().user;
    useAuthStore.setState({ user: { id: 'u-priya', name: 'Priya', email: null, phone: null, isPlatformAdmin: false, organizationMembers: [] } });
    try {
      await createSaleOffline(ORG, { clientId: 'sale-me', items: [] });
    } finally {
      useAuthStore.setState({ user: before });
    }
    expect(await device.data('sales', 'sale-me')).toMatchObject({ createdBy: { id: 'u-priya', name: 'Priya' } });
    expect((await device.outbox())[0]?.payload).not.toHaveProperty('createdBy');
  });

  it('makes a bill only once for one client identifier', async () => {
    const request = { clientId: 'sale-2', customerPhone: '9876543210', items: [{ name: 'Shirt', qty: 1, priceRupees: 50, inventoryItemId: 'inv-shirt' }] };
    const [first, second] = await Promise.all([createSaleOffline(ORG, request), createSaleOffline(ORG, request)]);
    const third = await createSaleOffline(ORG, request);
    expect(second).toEqual(first);
    expect(third).toEqual(first);
    expect(await device.all('sales')).toHaveLength(1);
    expect(await device.all('customers')).toHaveLength(1);
    expect(await device.outbox()).toHaveLength(1);
    expect(await device.data('inventory', 'inv-shirt')).toMatchObject({ quantity: 9, stockVersion: 5 });
    expect((await device.db.getMeta(ORG))?.billSeq).toBe(7);
  });

  it('stores nothing of the bill when its outbox row cannot be written', async () => {
    const put = IDBObjectStore.prototype.put;
    vi.spyOn(IDBObjectStore.prototype, 'put').mockImplementation(function (this: IDBObjectStore, ...args: Parameters<IDBObjectStore['put']>) {
      if (this.name === 'outbox') throw new DOMException('The disk is full', 'QuotaExceededError');
      return put.apply(this, args);
    });
    await expect(
      createSaleOffline(ORG, { customerPhone: '9876543210', items: [{ name: 'Shirt', qty: 3, priceRupees: 50, inventoryItemId: 'inv-shirt' }] }),
    ).rejects.toThrow('The disk is full');
    vi.mocked(IDBObjectStore.prototype.put).mockRestore();
    expect(await device.all('sales')).toEqual([]);
    expect(await device.all('customers')).toEqual([]);
    expect(await device.data('inventory', 'inv-shirt')).toEqual(shirt);
    expect(await device.outbox()).toEqual([]);
  });

  it('refuses to bill without a branch and stores nothing', async () => {
    setActiveBranchId(null);
    await expect(createSaleOffline(ORG, { items: [] })).rejects.toThrow('Select a branch before billing offline.');
    expect(await device.all('sales')).toEqual([]);
  });

  it.each([
    [true, 1],
    [false, 0],
  ])('online=%s starts %i forced synchronisation(s)', async (online, runs) => {
    device.online.value = online;
    await createSaleOffline(ORG, { items: [] });
    expect(device.engine.runSync).toHaveBeenCalledTimes(runs);
    if (runs) expect(device.engine.runSync).toHaveBeenCalledWith(ORG, { force: true });
  });
});
