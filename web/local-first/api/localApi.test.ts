// @vitest-environment jsdom
import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  clearDevModeUnlock,
  NEEDS_INTERNET_MESSAGE,
  setActiveBranchId,
  setActiveOrganizationId,
  setApiRuntime,
  storeDevModeUnlock,
} from '@/foundation/api';
import { createIndexedDbAdapter } from '../db/indexedDbAdapter';
import { newSyncMeta } from '../db/syncMeta';
import type { LocalDbAdapter } from '../db/localDbAdapter';
import type { LocalDataStore } from '../db/localStores';
import { defaultStaffAccess, useAuthStore } from '@/foundation/session';
import { setSyncHubShellDetection } from '../sync/syncHub';
import { FakeSyncCloud, openTestWindow } from '../sync/fakeSyncCloud.testkit';
import { pullDelta } from '../sync/pulls';
import { handleLocalApi } from './handleLocalApi';
import { isLocalFirstWrite, shouldHandleLocally } from './localApiPaths';
import { refusingWriters, type LocalWriters } from './localWriters';
import { mergePendingLocalSalesIntoListPage } from './salesRoutes';
import { mergePendingLocalPurchasesIntoListPage, tryLoadLocalPurchaseDetail } from './pendingPurchases';
import { purchaseTotalPaise, shopPurchaseOf } from './bookkeepingRoutes';

const ORG = 'org-1';

function sale(id: string, minute: number, extra: Record<string, unknown> = {}) {
  return {
    id,
    billNumber: `B-${id}`,
    invoiceKind: 'TAX',
    totalPaise: 10_000,
    paymentMethod: 'CASH',
    createdAt: new Date(Date.UTC(2026, 11, 15, 10, minute)).toISOString(),
    itemsJson: [{ name: 'Shirt', qty: 1, priceRupees: 100 }],
    ...extra,
  };
}

let db: LocalDbAdapter;
let writers: LocalWriters;

async function seed(store: LocalDataStore, rows: Record<string, unknown>[]) {
  await db.putAll(store, rows.map((data) => ({ id: String(data.id), orgId: ORG, data })));
}

const call = (path: string, init: RequestInit = {}) => handleLocalApi(path, init, { db, writers });
const post = (path: string, body: unknown, method = 'POST') => call(path, { method, body: JSON.stringify(body) });

beforeEach(() => {
  db = createIndexedDbAdapter({ indexedDB: new IDBFactory() });
  writers = { ...refusingWriters };
  setActiveOrganizationId(ORG);
  setActiveBranchId(null);
  setApiRuntime({ isOnline: () => false });
  setSyncHubShellDetection(() => true);
  clearDevModeUnlock(ORG);
  localStorage.clear();
});

afterEach(() => {
  setApiRuntime(null);
  setSyncHubShellDetection(null);
  setActiveOrganizationId(null);
});

describe('which calls the device answers', () => {
  it.each([
    // path, method, online, inside the shell, expected
    ['/api/v1/shop/unknown', 'GET', false, false, true],
    ['/api/v1/staffing', 'GET', false, false, true],
    ['/api/v1/books/status?x=1', 'GET', false, false, true],
    ['/api/v1/organizations/list', 'GET', false, true, false],
    ['/api/v1/shop/sales?draft=1', 'POST', true, true, true],
    ['/api/v1/shop/sales', 'GET', true, true, false],
    ['/api/v1/shop/inventory/abc', 'PATCH', true, true, true],
    ['/api/v1/shop/inventory/abc/tools', 'PATCH', true, true, false],
    ['/api/v1/shop/expenses', 'POST', true, true, true],
  ])('%s %s online=%s shell=%s → %s', (path, method, online, shell, expected) => {
    setApiRuntime({ isOnline: () => online });
    setSyncHubShellDetection(() => shell);
    expect(shouldHandleLocally(path, method)).toBe(expected);
  });

  it('leaves an expense to the cloud in an online browser hub, not inside the shell', () => {
    setApiRuntime({ isOnline: () => true });
    setSyncHubShellDetection(() => false);
    expect(isLocalFirstWrite('/api/v1/shop/expenses', 'POST')).toBe(false);
    expect(isLocalFirstWrite('/api/v1/shop/sales', 'POST')).toBe(false);
  });
});

describe('refusals', () => {
  it.each([
    ['/api/v1/staffing', NEEDS_INTERNET_MESSAGE],
    ['/api/v1/shop/gst-reports', NEEDS_INTERNET_MESSAGE],
    ['/api/v1/shop/inventory/tools/export', NEEDS_INTERNET_MESSAGE],
    ['/api/v1/shop/customers/top?period=7d', NEEDS_INTERNET_MESSAGE],
    ['/api/v1/shop/customers/export', NEEDS_INTERNET_MESSAGE],
    ['/api/v1/shop/staff-upi', 'Staff UPI settings need internet. Reconnect to continue.'],
    ['/api/v1/shop/sales/missing', 'Invoice not found'],
    ['/api/v1/shop/sales/a/b', 'Invoice not found'],
    ['/api/v1/shop/returns/r1/x', 'Return not found'],
    ['/api/v1/shop/customers/nobody', 'Customer not found'],
    ['/api/v1/shop/engagement/membership/preview', 'customerId is required'],
    ['/api/v1/shop/branches', 'Branch configuration not available offline'],
  ])('GET %s', async (path, text) => {
    await expect(call(path)).rejects.toThrow(text);
  });

  it('needs an organisation', async () => {
    setActiveOrganizationId(null);
    await expect(call('/api/v1/shop/sales')).rejects.toThrow('Organization context required');
  });

  it('refuses writes until the writers are in place, and a stock edit without a quantity', async () => {
    await expect(post('/api/v1/shop/sales', { items: [] })).rejects.toThrow(NEEDS_INTERNET_MESSAGE);
    const adjusted: unknown[] = [];
    writers.adjustStockOffline = async (...args) => void adjusted.push(args);
    await expect(post('/api/v1/shop/inventory/s1', { name: 'New name' }, 'PATCH')).rejects.toThrow(NEEDS_INTERNET_MESSAGE);
    await expect(post('/api/v1/shop/inventory/s1', { quantity: 7 }, 'PATCH')).resolves.toEqual({ quantity: 7 });
    expect(adjusted).toEqual([[ORG, 's1', 7]]);
  });

  it('answers a write with the record identifier and the body, the path giving the bill kind', async () => {
    const sales: unknown[] = [];
    writers.createSaleOffline = async (_org, body) => (sales.push(body), { id: 'new' });
    writers.createExpenseOffline = async () => 'exp-1';
    await post('/api/v1/shop/retail-invoices', { invoiceKind: 'TAX', total: 1 });
    expect(sales).toEqual([{ invoiceKind: 'RETAIL', total: 1 }]);
    await expect(post('/api/v1/shop/expenses', { amount: 5 })).resolves.toEqual({ id: 'exp-1', amount: 5 });
  });

  it.each([
    [Object.assign(new Error('Already checked out today'), { code: 'ALREADY_DONE' }), 'ALREADY_DONE: Already checked out today'],
    [new Error('Unknown attendance code'), 'SCAN_FAILED: Unknown attendance code'],
  ])('passes a scan failure on with its code', async (failure, text) => {
    writers.applyBarcodeScanOffline = async () => {
      throw failure;
    };
    await expect(post('/api/v1/staff/attendance/scan', { barcode: 'SA-1' })).rejects.toThrow(text);
  });
});

describe('bill lists', () => {
  beforeEach(async () => {
    await seed('sales', [
      ...Array.from({ length: 5 }, (_, i) => sale(`s${i}`, i)),
      sale('r1', 30, { invoiceKind: 'RETAIL' }),
    ]);
  });

  it('pages newest first, a zero limit giving one row and an unknown cursor restarting', async () => {
    const first = (await call('/api/v1/shop/sales?limit=0')) as { items: { id: string }[]; nextCursor: string; hasMore: boolean };
    expect(first.items.map((row) => row.id)).toEqual(['s4']);
    expect(first).toMatchObject({ hasMore: true, nextCursor: 's4' });
    const next = (await call('/api/v1/shop/sales?limit=2&cursor=s4')) as { items: { id: string }[] };
    expect(next.items.map((row) => row.id)).toEqual(['s3', 's2']);
    const restarted = (await call('/api/v1/shop/sales?limit=2&cursor=gone')) as { items: { id: string }[] };
    expect(restarted.items.map((row) => row.id)).toEqual(['s4', 's3']);
    const capped = (await call('/api/v1/shop/sales?limit=1000')) as { items: unknown[]; hasMore: boolean };
    expect(capped).toMatchObject({ hasMore: false });
    expect(capped.items).toHaveLength(5);
  });

  it('shows retail bills only with the retail unlock and never through the tax path', async () => {
    await expect(call('/api/v1/shop/sales/r1')).rejects.toThrow('Invoice not found');
    await expect(call('/api/v1/shop/sales/lookup?bill=b-r1')).rejects.toThrow('No invoice found for this bill number');
    storeDevModeUnlock(ORG, 'code');
    await expect(call('/api/v1/shop/retail-invoices/r1')).resolves.toMatchObject({ id: 'r1' });
    await expect(call('/api/v1/shop/tax-invoices/r1')).rejects.toThrow('Invoice not found');
    const retail = (await call('/api/v1/shop/retail-invoices')) as { items: { id: string }[] };
    expect(retail.items.map((row) => row.id)).toEqual(['r1']);
    await expect(call('/api/v1/shop/sales/lookup?bill=%20b-r1%20')).resolves.toMatchObject({ id: 'r1', status: 'COMPLETED' });
  });

  it('shows a bill the cloud deleted for good nowhere: not listed, opened, looked up or counted today', async () => {
    await seed('sales', [sale('gone', 40, { status: 'DELETED', createdAt: new Date().toISOString(), totalPaise: 5_000 })]);
    const page = (await call('/api/v1/shop/sales?limit=100')) as { items: { id: string }[] };
    expect(page.items.map((row) => row.id)).not.toContain('gone');
    await expect(call('/api/v1/shop/sales/gone')).rejects.toThrow('Invoice not found');
    await expect(call('/api/v1/shop/sales/gone/staff')).rejects.toThrow('Invoice not found');
    await expect(call('/api/v1/shop/sales/lookup?bill=b-gone')).rejects.toThrow('No invoice found for this bill number');
    await expect(call('/api/v1/shop/dashboard')).resolves.toMatchObject({ salesPaise: '0', invoiceCount: 0 });
  });

  it('merges pending bills into the cloud first page by their time', async () => {
    const pending = [sale('p1', 1, { _pendingSync: true }), sale('p2', 40, { _pendingSync: true }), sale('p3', 59, { _pendingSync: true })];
    await seed('sales', pending);
    const cloudRows = Array.from({ length: 25 }, (_, i) => ({ id: `c${i}`, createdAt: new Date(Date.UTC(2026, 11, 15, 11, 59 - i)).toISOString() }));
    const page = { items: cloudRows, nextCursor: 'c24', hasMore: false };
    const merged = (await mergePendingLocalSalesIntoListPage('/api/v1/shop/sales', new URLSearchParams(), page, db)) as typeof page;
    expect(merged.items).toHaveLength(25);
    expect(merged.hasMore).toBe(true);
    expect(merged.items.slice(0, 2).map((row) => row.id)).toEqual(['c0', 'c1']);
    expect(merged.items.map((row) => row.id)).not.toContain('p1');
    expect(merged.nextCursor).toBe(merged.items[24]!.id);
    const later = await mergePendingLocalSalesIntoListPage('/api/v1/shop/sales', new URLSearchParams('cursor=c24'), page, db);
    expect(later).toBe(page);
  });
});

describe('stock and customers', () => {
  beforeEach(async () => {
    await seed('inventory', [
      { id: 'i1', name: 'Cotton shirt', sellPaise: 129_950, barcode: '8901', branchId: 'b1', quantity: 3 },
      { id: 'i2', name: 'Linen shirt', sellPaise: 50_000, barcode: 'X8901', branchId: 'b1', quantity: 1 },
      { id: 'i3', name: 'Trousers', sellPaise: 80_000, branchId: 'b2', quantity: 2 },
    ]);
    await seed('customers', [
      { id: 'c1', name: 'Asha', phone: '98765 43210' },
      { id: 'c2', name: 'Ravi', phone: '+91 91234 56789' },
    ]);
  });

  it.each([
    ['₹1,299.50', ['i1']],
    ['500', ['i2']],
    ['shirt', ['i2', 'i1']],
  ])('finds "%s" by text or by price, cheapest first', async (q, ids) => {
    setActiveBranchId('b1');
    const answer = (await call(`/api/v1/shop/inventory?q=${encodeURIComponent(q)}`)) as { data: { id: string }[] };
    expect(answer.data.map((row) => row.id)).toEqual(ids);
  });

  it('keeps stock reads to the branch, or every row with all branches on shared stock', async () => {
    setActiveBranchId('b2');
    expect(((await call('/api/v1/shop/inventory')) as { id: string }[]).map((row) => row.id)).toEqual(['i3']);
    setActiveBranchId('all');
    localStorage.setItem(
      'kalvendrix.shop.branchConfig.v1.org-1',
      JSON.stringify({ branches: [{ id: 'b1', isDefault: true }, { id: 'b2' }], settings: { inventory: 'SHARED' } }),
    );
    expect((await call('/api/v1/shop/inventory')) as unknown[]).toHaveLength(3);
    localStorage.setItem(
      'kalvendrix.shop.branchConfig.v1.org-1',
      JSON.stringify({ branches: [{ id: 'b1', isDefault: true }, { id: 'b2' }], settings: { inventory: 'ISOLATED' } }),
    );
    expect(((await call('/api/v1/shop/inventory')) as { id: string }[]).map((row) => row.id)).toEqual(['i1', 'i2']);
  });

  it('drops a stock row the cloud removed at the next incremental pull: the counter no longer finds it', async () => {
    setActiveBranchId('b1');
    const kurta = { id: 'i4', name: 'Silk kurta', sellPaise: 150_000, barcode: '8905', branchId: 'b1', quantity: 3 };
    await seed('inventory', [kurta]);
    await expect(call('/api/v1/shop/inventory/lookup?barcode=8905')).resolves.toMatchObject({ id: 'i4' });
    await db.setMeta({ ...newSyncMeta(ORG, '25-26'), catalogSynced: true, cursor: '2025-06-01T09:00:00.000Z' });
    const cloud = new FakeSyncCloud();
    cloud.inventory = [{ ...kurta, deleted: true, deletedAt: '2025-06-01T09:30:00.000Z' }];
    // A stock count still waiting on the device does not bring the row back.
    await db.enqueue({ id: 'adj-1', orgId: ORG, kind: 'stock.adjust', payload: { inventoryItemId: 'i4', quantity: 4 }, status: 'PENDING', createdAt: '2025-06-01T09:10:00.000Z', attempts: 0 });
    await pullDelta(openTestWindow(cloud, { db }).deps, ORG, { manifest: { hasChanges: true, inventoryIds: ['i4'] } });

    expect(cloud.callsTo('/api/v1/sync/pull')).toHaveLength(1);
    expect(await db.getById('inventory', 'i4')).toMatchObject({ deleted: true, quantity: 3 });
    await expect(call('/api/v1/shop/inventory/lookup?barcode=8905')).rejects.toThrow('No product for this barcode');
    const billing = JSON.stringify(await call('/api/v1/shop/inventory?for=billing'));
    expect(billing).not.toContain('"i4"');
    expect(billing).toContain('"i1"');
    const found = (await call('/api/v1/shop/inventory?q=silk')) as { data: { id: string }[] };
    expect(found.data).toEqual([]);
  });

  it("lists the shop's own categories from the last pull, used by no item yet, before those its stock names", async () => {
    setActiveBranchId('b1');
    await seed('inventory', [{ id: 'i5', name: 'Kurta', category: 'ethnic', subCategory: 'kurta', branchId: 'b1', quantity: 1 }]);
    await db.setMeta({ ...newSyncMeta(ORG, '25-26'), catalogSynced: true, cursor: '2025-06-01T09:00:00.000Z' });
    const cloud = new FakeSyncCloud();
    cloud.categories = [{ key: 'dry-fruits', label: 'Dry Fruits' }, { key: 'ethnic', label: 'Ethnic' }];
    const window_ = openTestWindow(cloud, { db });
    await pullDelta(window_.deps, ORG);
    const listed = [
      { key: 'dry-fruits', label: 'Dry Fruits', subcategories: [], isCustom: true },
      { key: 'ethnic', label: 'Ethnic', subcategories: [{ key: 'kurta', label: 'kurta' }], isCustom: true },
    ];
    expect(await call('/api/v1/shop/categories')).toEqual({ categories: listed });
    // A pull without the list keeps what the device holds.
    cloud.categories = null;
    await pullDelta(window_.deps, ORG);
    expect(await call('/api/v1/shop/categories')).toEqual({ categories: listed });
  });

  it('looks a barcode up with the exact code winning', async () => {
    setActiveBranchId('b1');
    await expect(call('/api/v1/shop/inventory/lookup?barcode=X8901')).resolves.toMatchObject({ id: 'i2' });
    await expect(call('/api/v1/shop/inventory/lookup?barcode=nothing')).rejects.toThrow('No product for this barcode');
  });

  it.each([
    ['9876543210', 'c1'],
    ['+91 98765-43210', 'c1'],
    ['09123456789', 'c2'],
    ['919123456789', 'c2'],
  ])('finds the customer of mobile %s', async (phone, id) => {
    await expect(call(`/api/v1/shop/customers/lookup?phone=${encodeURIComponent(phone)}`)).resolves.toMatchObject({ id });
  });

  it.each(['12345', '8765432100'])('answers null for %s', async (phone) => {
    await expect(call(`/api/v1/shop/customers/lookup?phone=${phone}`)).resolves.toBeNull();
  });

  it('passes over a customer the cloud removed, whose pulled mark replaced the record', async () => {
    await seed('customers', [{ id: 'c-gone', name: 'Nobody Yet', phone: '9000011111', deleted: true, deletedAt: '2026-05-10T09:00:00.000Z' }]);
    await expect(call('/api/v1/shop/customers/lookup?phone=9000011111')).resolves.toBeNull();
    expect(JSON.stringify(await call('/api/v1/shop/customers'))).not.toContain('c-gone');
    await expect(call('/api/v1/shop/customers/c-gone')).rejects.toThrow();
  });
});

describe('returnable lines', () => {
  it('subtracts what an earlier return took back, never below zero', async () => {
    await seed('sales', [
      sale('s1', 0, {
        itemsJson: [
          { name: 'Shirt', qty: 3, priceRupees: 100, inventoryItemId: 'i1' },
          { name: 'Cap', qty: 1, priceRupees: 50, catalogDiscountKind: 'PERCENT', catalogDiscountValue: 10 },
        ],
      }),
    ]);
    await seed('returns', [
      { id: 'r1', shopSaleId: 's1', lines: [{ inventoryItemId: 'i1', returnQty: 2 }, { productName: 'Cap', returnQty: 1, isExchangeIn: true }] },
      { id: 'r2', shopSaleId: 's1', lines: [{ lineKey: 'name:cap:50', returnQty: 5 }] },
      { id: 'r3', shopSaleId: 'other', lines: [{ inventoryItemId: 'i1', returnQty: 1 }] },
    ]);
    const lines = (await call('/api/v1/shop/returns/returnable/s1')) as Record<string, unknown>[];
    expect(lines.map(({ returnedQty, remainingQty, unitPriceRupees, lineTotalRupees }) => ({ returnedQty, remainingQty, unitPriceRupees, lineTotalRupees }))).toEqual([
      { returnedQty: 2, remainingQty: 1, unitPriceRupees: 100, lineTotalRupees: 100 },
      { returnedQty: 1, remainingQty: 0, unitPriceRupees: 45, lineTotalRupees: 0 },
    ]);
    await expect(call('/api/v1/shop/returns/returnable/none')).rejects.toThrow('Invoice not found');
  });
});

describe('attendance and purchases', () => {
  it("defaults the attendance day to the shop's calendar day", async () => {
    // 20:00 UTC is already the next day in India.
    const now = new Date(Date.UTC(2026, 11, 15, 20, 0));
    const realNow = Date.now;
    Date.now = () => now.getTime();
    try {
      await seed('attendance', [
        { id: 'a1', staffId: 'st1', date: '2026-12-16' },
        { id: 'a0', staffId: 'st1', date: '2026-12-15' },
      ]);
      const rows = (await call('/api/v1/staff/attendance')) as { id: string }[];
      expect(rows.map((row) => row.id)).toEqual(['a1']);
    } finally {
      Date.now = realNow;
    }
  });

  it('builds the day board for members who have not left', async () => {
    await seed('staff', [
      { id: 'st1', name: 'Meena' },
      { id: 'st2', name: 'Gone', status: 'LEFT' },
    ]);
    await seed('attendance', [{ id: 'a1', staffId: 'st1', date: '2026-12-15', checkInAt: '2026-12-15T04:00:00Z', checkOutAt: '2026-12-15T05:30:00Z' }]);
    const board = (await call('/api/v1/staff/attendance?board=1&date=2026-12-15')) as Record<string, unknown>[];
    expect(board).toHaveLength(1);
    expect(board[0]).toMatchObject({ sessionStatus: 'COMPLETED', durationLabel: '1h 30m', date: '2026-12-15' });
  });

  it('records a purchase under its key and lists and opens it with its lines', async () => {
    const recorded: Record<string, unknown>[] = [];
    writers.createPurchaseOffline = async (_org, body) => {
      recorded.push(body);
      await seed('purchases', [{ ...body, id: String(body.clientId), _pendingSync: true }]);
      return String(body.clientId);
    };
    const body = {
      intent: 'post',
      supplierId: 'sup-1',
      idempotencyKey: 'purchase-1-abcdefgh',
      lines: [{ productName: 'Kaju 250g', quantity: 10, rateRupees: 118, gstRatePercent: 18, taxInclusive: true, inventoryItemId: null }],
      taxRupees: 180,
      paymentIntent: 'full',
    };
    const answer = (await call('/api/v1/shop/purchases', { method: 'POST', body: JSON.stringify(body) })) as Record<string, unknown>;
    expect(recorded[0]?.clientId).toBe('purchase-1-abcdefgh');
    expect(answer).toMatchObject({ id: 'purchase-1-abcdefgh', totalPaise: '118000', paidAmountPaise: '118000', _pendingSync: true });
    const page = (await call('/api/v1/shop/purchases')) as { items: Record<string, unknown>[] };
    expect(page.items[0]).toMatchObject({ totalPaise: '118000', _count: { items: 1 }, _pendingSync: true });
    const detail = (await call('/api/v1/shop/purchases/purchase-1-abcdefgh')) as { items: Record<string, unknown>[] };
    expect(detail.items[0]).toMatchObject({ productName: 'Kaju 250g', lineTotalPaise: '100000', taxPaise: '18000', ratePaise: '11800' });
    await expect(
      call('/api/v1/shop/purchases', { method: 'POST', body: JSON.stringify({ ...body, lines: [{ productName: 'Free', quantity: 1, rateRupees: 0 }], taxRupees: 0 }) }),
    ).rejects.toThrow('Purchase total must be greater than zero.');
  });

  it('lists the suppliers of the purchases on this PC, and names the supplier on a purchase sent by its identifier', async () => {
    const mehta = { id: 'sup-m', name: 'Mehta Foods', gstNumber: '27AAGCM5678L1ZR', address: 'Pune', phone: null };
    await seed('purchases', [
      { id: 'p1', purchaseDate: '2026-12-01', supplierId: 'sup-m', supplier: { ...mehta, address: 'Old address' }, lines: [] },
      { id: 'p2', purchaseDate: '2026-12-10', supplierId: 'sup-m', supplier: mehta, lines: [] },
      { id: 'p3', purchaseDate: '2026-12-05', supplierId: 'sup-g', supplier: { id: 'sup-g', name: 'Gupta Traders' }, lines: [] },
      { id: 'p4', purchaseDate: '2026-12-06', supplierId: 'sup-x', supplier: { id: 'sup-x', name: 'Gone' }, status: 'DISCARDED', lines: [] },
    ]);
    const suppliers = (await call('/api/v1/shop/suppliers?withPurchaseCount=1')) as Record<string, unknown>[];
    expect(suppliers).toEqual([
      { id: 'sup-g', name: 'Gupta Traders', phone: null, email: null, gstNumber: null, address: null, notes: null, _count: { purchases: 1 } },
      { id: 'sup-m', name: 'Mehta Foods', phone: null, email: null, gstNumber: '27AAGCM5678L1ZR', address: 'Pune', notes: null, _count: { purchases: 2 } },
    ]);
    const recorded: Record<string, unknown>[] = [];
    writers.createPurchaseOffline = async (_org, body) => {
      recorded.push(body);
      await seed('purchases', [{ ...body, id: 'p-new', _pendingSync: true }]);
      return 'p-new';
    };
    const body = { intent: 'post', supplierId: 'sup-m', idempotencyKey: 'purchase-2-abcdefgh', lines: [{ productName: 'Sugar', quantity: 5, rateRupees: 40 }], taxRupees: 10 };
    const answer = (await call('/api/v1/shop/purchases', { method: 'POST', body: JSON.stringify(body) })) as Record<string, unknown>;
    expect(answer.supplier).toMatchObject({ id: 'sup-m', name: 'Mehta Foods', gstNumber: '27AAGCM5678L1ZR' });
    expect(recorded[0]?.supplier).toMatchObject({ id: 'sup-m', name: 'Mehta Foods' });
    const page = (await call('/api/v1/shop/purchases')) as { items: Record<string, unknown>[] };
    expect(page.items.find((row) => row.id === 'p-new')).toMatchObject({ supplier: { id: 'sup-m', name: 'Mehta Foods' }, totalPaise: '21000' });
    expect(recorded[0]?.supplyType).toMatch(/^(INTRA|INTER)$/);
  });

  it.each([
    ['INTER', { cgstPaise: '0', sgstPaise: '0', igstPaise: '1000', supplyType: 'INTER' }],
    ['INTRA', { cgstPaise: '500', sgstPaise: '500', igstPaise: '0', supplyType: 'INTRA' }],
    [undefined, { cgstPaise: '500', sgstPaise: '500', igstPaise: '0', supplyType: 'INTRA' }],
  ])('splits the tax of a purchase recorded here as %s supply', (supplyType, split) => {
    const purchase = { id: 'p', supplyType, lines: [{ productName: 'Sugar', quantity: 5, rateRupees: 40 }], taxRupees: 10, _pendingSync: true };
    expect(shopPurchaseOf(purchase)).toMatchObject(split);
  });

  it('puts pending purchases on the cloud list\'s first page and opens them from the device', async () => {
    const bill = (id: string, purchaseDate: string, supplier: string, extra: Record<string, unknown> = {}) => ({
      id, clientId: id, purchaseDate, supplierId: supplier, supplier: { id: supplier, name: supplier === 'sup-m' ? 'Mehta Foods' : 'Gupta Traders' },
      lines: [{ productName: 'Dal', quantity: 2, rateRupees: 100 }], paymentIntent: 'credit', ...extra,
    });
    await seed('purchases', [
      bill('p-new', '2026-12-16', 'sup-m', { _pendingSync: true }),
      bill('p-gupta', '2026-12-15', 'sup-g', { _pendingSync: true }),
      bill('p-synced', '2026-12-14', 'sup-m'),
    ]);
    const page = { items: [{ id: 'c1', purchaseDate: '2026-12-15' }, { id: 'p-gupta', purchaseDate: '2026-12-15' }], nextCursor: null, hasMore: false };
    const merged = (await mergePendingLocalPurchasesIntoListPage('/api/v1/shop/purchases', new URLSearchParams('limit=25'), page, db)) as typeof page;
    // The one the cloud already lists is not doubled; the synchronised one is the cloud's to list.
    expect(merged.items.map((row) => row.id)).toEqual(['p-new', 'c1', 'p-gupta']);
    expect(merged.items[0]).toMatchObject({ totalPaise: '20000', _pendingSync: true });
    const forGupta = (await mergePendingLocalPurchasesIntoListPage('/api/v1/shop/purchases', new URLSearchParams('supplierId=sup-g'), { items: [] }, db)) as typeof page;
    expect(forGupta.items.map((row) => row.id)).toEqual(['p-gupta']);
    await expect(tryLoadLocalPurchaseDetail('/api/v1/shop/purchases/p-new', db)).resolves.toMatchObject({ id: 'p-new', totalPaise: '20000' });
    await expect(tryLoadLocalPurchaseDetail('/api/v1/shop/purchases/p-synced', db)).resolves.toBeNull();
  });

  it.each([
    [{ lines: [{ productName: 'Dal', quantity: 2, rateRupees: 100 }], taxRupees: 36 }, '23600'],
    [{ lines: [{ productName: 'Dal', quantity: 2, rateRupees: 118, gstRatePercent: 18, taxInclusive: true }], taxRupees: 36 }, '23600'],
    [{ lines: [{ productName: 'Dal', quantity: 1, rateRupees: 10.005 }], discountRupees: 0 }, '1001'],
    [{ lines: [{ productName: 'Dal', quantity: 1, rateRupees: 10 }], discountRupees: 50, taxRupees: 1 }, '0'],
    [{ lines: [{ productName: '', quantity: 1, rateRupees: 10 }, { productName: 'Oil', quantity: 0, rateRupees: 5 }], taxRupees: 2 }, '200'],
  ])('totals a purchase counting tax once', (purchase, total) => {
    expect(purchaseTotalPaise(purchase)).toBe(total);
  });
});

describe('dashboard', () => {
  it("counts today's completed bills, retail ones only with the unlock", async () => {
    const now = new Date().toISOString();
    await seed('sales', [
      sale('t1', 0, { createdAt: now, totalPaise: 1_000, totalCostPaise: 400, paymentMethod: 'UPI' }),
      sale('t2', 0, { createdAt: now, totalPaise: 2_000, status: 'VOID' }),
      sale('t3', 0, { createdAt: now, totalPaise: 3_000, invoiceKind: 'RETAIL' }),
      sale('old', 0, { createdAt: '2020-01-01T00:00:00.000Z', totalPaise: 9_000 }),
    ]);
    // The unlimited quantity of a service is no stock on hand and adds nothing to the value.
    await seed('inventory', [{ id: 'i1', sellPaise: 25_050, quantity: 2, reorderLevel: 2 }, { id: 'svc', sellPaise: 3_000, quantity: 9_999 }]);
    await expect(call('/api/v1/shop/dashboard')).resolves.toMatchObject({
      period: 'today',
      salesPaise: '1000',
      invoiceCount: 1,
      paymentSplit: { UPI: 1 },
      profitPaise: '600',
      lowStockCount: 1,
      stockValueRupees: 501,
    });
    storeDevModeUnlock(ORG, 'code');
    await expect(call('/api/v1/shop/dashboard?period=bogus')).resolves.toMatchObject({ period: 'today', salesPaise: '4000', invoiceCount: 2 });
  });

  it('counts the range that from and to name, with or without period=range', async () => {
    await seed('sales', [
      sale('may1', 0, { createdAt: new Date(2026, 4, 1, 9).toISOString(), totalPaise: 1_000 }),
      sale('may31', 0, { createdAt: new Date(2026, 4, 31, 21).toISOString(), totalPaise: 2_000 }),
      sale('jun1', 0, { createdAt: new Date(2026, 5, 1, 9).toISOString(), totalPaise: 4_000 }),
    ]);
    for (const query of ['from=2026-05-01&to=2026-05-31', 'period=range&from=2026-05-01&to=2026-05-31']) {
      await expect(call(`/api/v1/shop/dashboard?${query}`)).resolves.toMatchObject({ period: 'range', salesPaise: '3000', invoiceCount: 2 });
    }
  });
});

describe('customer list and item picker', () => {
  beforeEach(async () => {
    await seed('customers', [
      { id: 'c1', name: 'Asha', phone: '9876543210', offlineEngagement: { membership: { status: 'ACTIVE', membershipId: 'm1', type: 'LIFETIME', membershipNumber: 'MEM-7' } } },
      { id: 'c2', name: 'Bala', phone: '9123456789' },
      { id: 'c3', name: 'Chitra' },
    ]);
    await seed('sales', [
      sale('s1', 1, { customerId: 'c2', totalPaise: 5_000 }),
      sale('s2', 2, { customerId: 'c2', totalPaise: 7_000 }),
      sale('s3', 3, { customerId: 'c1', totalPaise: 1_000 }),
      sale('s4', 4, { customerId: 'c3', totalPaise: 99_000, status: 'VOID' }),
    ]);
    await seed('inventory', [
      { id: 'v1', name: 'Kurta', size: 'M', sellPaise: 90_000, product: { id: 'p1', name: 'Kurta' } },
      { id: 'v2', name: 'Kurta', size: 'L', sellPaise: 80_000, product: { id: 'p1', name: 'Kurta' } },
      { id: 'v3', name: 'Blue dupatta', sellPaise: 30_000 },
    ]);
  });

  it.each([
    ['', ['c1', 'c2', 'c3']],
    ['sort=name&sortDir=asc', ['c1', 'c2', 'c3']],
    ['sort=amount', ['c2', 'c1', 'c3']],
    ['membership=lifetime', ['c1']],
    ['membership=none&spend=without_bills', ['c3']],
    ['q=mem-7', ['c1']],
    ['q=%2B91%2091234%2056789', ['c2']],
  ])('lists customers for "%s"', async (query, ids) => {
    const page = (await call(`/api/v1/shop/customers?${query}`)) as { items: { id: string }[] };
    expect(page.items.map((row) => row.id)).toEqual(ids);
  });

  it('carries spend, bill count and the active membership on a row', async () => {
    const page = (await call('/api/v1/shop/customers?sort=amount&limit=1')) as { items: Record<string, unknown>[]; hasMore: boolean };
    expect(page.hasMore).toBe(true);
    expect(page.items[0]).toMatchObject({ id: 'c2', totalSpendPaise: '12000', _count: { sales: 2 }, activeMembership: null });
    await expect(call('/api/v1/shop/engagement/membership/customers/c1')).resolves.toMatchObject({ id: 'm1', status: 'ACTIVE' });
    await expect(call('/api/v1/shop/engagement/membership/customers/c2')).resolves.toBeNull();
  });

  it('groups stock rows into products and lists a product\'s sizes cheapest first', async () => {
    const products = (await call('/api/v1/shop/picker/products')) as { items: Record<string, unknown>[] };
    expect(products.items).toEqual([
      { id: 'name:blue dupatta', name: 'Blue dupatta', brand: null, variantCount: 1, hasVariants: false },
      { id: 'p1', name: 'Kurta', brand: null, variantCount: 2, hasVariants: true },
    ]);
    const filtered = (await call('/api/v1/shop/picker/products?q=dupatta%20blue')) as { items: { id: string }[] };
    expect(filtered.items.map((row) => row.id)).toEqual(['name:blue dupatta']);
    const variants = (await call('/api/v1/shop/picker/products/p1/variants')) as { id: string; sellPaise: string }[];
    expect(variants.map((row) => [row.id, row.sellPaise])).toEqual([
      ['v2', '80000'],
      ['v1', '90000'],
    ]);
  });

  it('finds the customer holding a membership when a renewal names none', async () => {
    const sold: unknown[] = [];
    writers.sellMembershipOffline = async (_org, body) => (sold.push(body), { ok: true });
    await post('/api/v1/shop/engagement/membership/m1/renew', {});
    expect(sold).toEqual([{ customerId: 'c1', type: 'YEARLY', action: 'renew', membershipId: 'm1', feeRupees: 0, extendDays: 365, payment: 'CASH' }]);
    await expect(post('/api/v1/shop/engagement/membership/m9/renew', {})).rejects.toThrow('Customer not found for this membership');
  });
});

describe('expenses offline', () => {
  const pulled = (id: string, expenseDate: string, hour: number, title: string) => ({
    id,
    expenseDate,
    title,
    categoryId: 'cat-tea',
    categoryName: 'Tea & snacks',
    amountPaise: '12000',
    expenseType: 'DAILY',
    createdBy: { name: 'Ravi Sharma' },
    createdAt: new Date(Date.UTC(2026, 4, 10, hour)).toISOString(),
  });

  beforeEach(async () => {
    await seed('expenses', [
      pulled('e-old', '2026-05-09', 5, 'Tea'),
      pulled('e-am', '2026-05-10', 4, 'Milk'),
      pulled('e-pm', '2026-05-10', 9, 'Sweets'),
      { ...pulled('e-gone', '2026-05-10', 10, 'Reopened rent'), deleted: true },
      // Recorded here before the push: the form's fields, amount in rupees, no category name.
      { id: 'e-new', categoryId: 'cat-tea', title: 'Carry bags', amountRupees: '450.50', expenseDate: '2026-05-10', expenseType: 'ONE_TIME', createdAt: new Date(Date.UTC(2026, 4, 10, 11)).toISOString(), _pendingSync: true },
    ]);
  });

  it("lists the day's pulled and pending expenses newest first, the pending one marked and named from the pulled ones", async () => {
    const page = (await call('/api/v1/shop/expenses?from=2026-05-10&to=2026-05-10&limit=25')) as { items: Record<string, unknown>[]; hasMore: boolean; source: string };
    expect(page.source).toBe('offline');
    expect(page.hasMore).toBe(false);
    expect(page.items.map((row) => row.id)).toEqual(['e-new', 'e-pm', 'e-am']);
    expect(page.items[0]).toMatchObject({
      title: 'Carry bags',
      category: { name: 'Tea & snacks' },
      expenseType: 'ONE_TIME',
      amountPaise: '45050',
      createdBy: { name: 'This device' },
      _pendingSync: true,
    });
    expect(page.items[1]).toMatchObject({ amountPaise: '12000', createdBy: { name: 'Ravi Sharma' }, _pendingSync: false });
  });

  it('offers the categories the cloud listed last, else the ones its expenses name', async () => {
    expect(await call('/api/v1/shop/expenses/categories')).toEqual([{ id: 'cat-tea', name: 'Tea & snacks' }]);
    const kept = [{ id: 'cat-rent', name: 'Rent' }, { id: 'cat-tea', name: 'Tea & snacks' }];
    await db.setMeta({ ...newSyncMeta(ORG, '26-27'), expenseCategories: kept });
    expect(await call('/api/v1/shop/expenses/categories')).toEqual(kept);
  });

  it.each([
    ['the history searched by title', '?q=SWEET', ['e-pm']],
    ['the history searched by category', '?q=snacks', ['e-new', 'e-pm', 'e-am', 'e-old']],
    ['a range of days', '?from=2026-05-09&to=2026-05-09', ['e-old']],
    ['pages of two, then after the cursor', '?limit=2&cursor=e-pm', ['e-am', 'e-old']],
  ])('answers %s', async (_name, query, ids) => {
    const page = (await call(`/api/v1/shop/expenses${query}`)) as { items: { id: string }[] };
    expect(page.items.map((row) => row.id)).toEqual(ids);
  });
});

describe("a bill's extras offline", () => {
  const me = { id: 'u-priya', name: 'Priya', email: null, phone: null, isPlatformAdmin: false, organizationMembers: [] };
  let before: ReturnType<typeof useAuthStore.getState>;
  beforeEach(() => {
    before = useAuthStore.getState();
    useAuthStore.setState({ user: me, role: 'CASHIER' });
  });
  afterEach(() => useAuthStore.setState({ user: before.user, role: before.role }));

  it("sums the signed-in cashier's own bills of the period by method", async () => {
    const now = Date.now();
    const at = (daysAgo: number) => new Date(now - daysAgo * 86_400_000).toISOString();
    const mine = { createdBy: { id: 'u-priya' } };
    await seed('sales', [
      sale('c1', 0, { ...mine, createdAt: at(0), totalPaise: 1_000, paymentMethod: 'CASH', itemsJson: [{ name: 'A', qty: 2 }, { name: 'B', qty: 0.5 }] }),
      sale('c2', 0, { ...mine, createdAt: at(0), totalPaise: 2_000, paymentMethod: 'UPI' }),
      sale('c3', 0, { ...mine, createdAt: at(3), totalPaise: 4_000, paymentMethod: 'CREDIT' }),
      sale('c4', 0, { ...mine, createdAt: at(20), totalPaise: 8_000, paymentMethod: 'CARD' }),
      sale('v', 0, { ...mine, createdAt: at(0), totalPaise: 16_000, status: 'VOID' }),
      sale('other', 0, { createdBy: { id: 'u-owner' }, createdAt: at(0), totalPaise: 32_000 }),
    ]);
    await expect(call('/api/v1/shop/dashboard/cashier-summary?period=today')).resolves.toEqual({
      period: 'today',
      periodLabel: 'Today',
      billCount: 2,
      itemQty: 3.5,
      totalPaise: '3000',
      cashPaise: '1000',
      upiPaise: '2000',
      cardPaise: '0',
      otherPaise: '0',
    });
    await expect(call('/api/v1/shop/dashboard/cashier-summary?period=7d')).resolves.toMatchObject({ periodLabel: '7 days', billCount: 3, otherPaise: '4000' });
    await expect(call('/api/v1/shop/dashboard/cashier-summary?period=30d')).resolves.toMatchObject({ billCount: 4, cardPaise: '8000', totalPaise: '15000' });
  });

  it("tells a bill's staff and its correction, and leaves sending, deleting and correcting to the cloud", async () => {
    await seed('sales', [
      sale('s1', 0, { salesBoyName: 'Meena', staffId: 'st-m', createdBy: { id: 'u-owner', name: 'Rajesh' } }),
      sale('s2', 0, { salesBoyName: 'Arjun', originalSalesBoyName: 'Meena', staffCorrection: { correctedAt: '2026-12-15T12:00:00.000Z' }, whatsappStatus: 'DELIVERED' }),
    ]);
    await expect(call('/api/v1/shop/sales/s1/staff')).resolves.toEqual({
      history: [{ id: 's1-created', action: 'shop.sale.created', staffName: 'Meena', createdAt: '2026-12-15T10:00:00.000Z', changedByName: 'Rajesh', reason: null }],
      salesBoyName: 'Meena',
      staffId: 'st-m',
      staffReassignWindowHours: 24,
    });
    const corrected = (await call('/api/v1/shop/sales/s2/staff')) as { history: { action: string; staffName: string }[] };
    expect(corrected.history.map(({ action, staffName }) => [action, staffName])).toEqual([
      ['shop.sale.created', 'Meena'],
      ['shop.sale.staff_reassigned', 'Arjun'],
    ]);
    await expect(call('/api/v1/shop/whatsapp/config')).resolves.toEqual({ enabled: false, autoSendInvoices: false });
    await expect(call('/api/v1/shop/tax-invoices/s2/whatsapp')).resolves.toMatchObject({ log: { status: 'DELIVERED' }, resend: { allowed: false } });
    await expect(call('/api/v1/shop/tax-invoices/nobody/whatsapp')).rejects.toThrow('Invoice not found');
    await expect(call('/api/v1/shop/sales/nobody/staff')).rejects.toThrow('Invoice not found');
    for (const [path, method] of [
      ['/api/v1/shop/retail-invoices/bulk-delete', 'POST'],
      ['/api/v1/shop/tax-invoices/s1/whatsapp', 'POST'],
      ['/api/v1/shop/sales/s1/staff', 'PATCH'],
    ] as const) {
      await expect(post(path, { ids: ['s1'], staffId: null }, method)).rejects.toThrow(NEEDS_INTERNET_MESSAGE);
    }
    expect(await db.getById('sales', 's1')).not.toBeNull();
  });

  it("finds the newest retail bill an item's barcode can still be returned on, by its code or an alias", async () => {
    const retail = (id: string, minute: number, qty: number) =>
      sale(id, minute, { invoiceKind: 'RETAIL', itemsJson: [{ name: 'Kurta', qty, priceRupees: 500, inventoryItemId: 'kurta' }] });
    await seed('inventory', [{ id: 'kurta', barcode: '8901234567890', barcodeAliases: ['OLD-77'], quantity: 4 }]);
    await seed('sales', [retail('older', 0, 2), retail('newer', 30, 1), sale('tax', 50, { itemsJson: [{ name: 'Kurta', qty: 1, inventoryItemId: 'kurta' }] })]);
    await seed('returns', [{ id: 'r1', shopSaleId: 'newer', lines: [{ inventoryItemId: 'kurta', returnQty: 1 }] }]);
    await expect(call('/api/v1/shop/sales/lookup?barcode=8901234567890')).rejects.toThrow('Could not find a retail bill for this item');
    storeDevModeUnlock(ORG, 'code');
    await expect(call('/api/v1/shop/sales/lookup?barcode=8901234567890')).resolves.toMatchObject({ id: 'older', billNumber: 'B-older', invoiceKind: 'RETAIL' });
    await expect(call('/api/v1/shop/sales/lookup?barcode=OLD-77')).resolves.toMatchObject({ id: 'older' });
    await expect(call('/api/v1/shop/sales/lookup?barcode=000')).rejects.toThrow('Could not find a retail bill for this item');
    await expect(call('/api/v1/shop/sales/lookup?bill=b-tax')).resolves.toMatchObject({ id: 'tax' });
  });
});

describe('the catalogue products offline', () => {
  let before: ReturnType<typeof useAuthStore.getState>;
  beforeEach(async () => {
    before = useAuthStore.getState();
    useAuthStore.setState({ role: 'OWNER', linkedStaffAccess: defaultStaffAccess() });
    const saffron = { id: 'p-saffron', name: 'Saffron', itemKind: 'PRODUCT', categoryKey: 'spices', discountKind: 'PERCENT', discountValue: 10, gstRatePercent: 5 };
    await seed('inventory', [
      { id: 'saf-2', name: 'Saffron', size: '2 g', sellPaise: '50000', quantity: 1, reorderLevel: 2, productId: 'p-saffron', product: saffron, subCategoryKey: 'whole' },
      { id: 'saf-1', name: 'Saffron', size: '1 g', sellPaise: 26_000, quantity: 2, reorderLevel: 5, productId: 'p-saffron', product: saffron, subCategoryKey: 'whole' },
      { id: 'tailor', name: 'Alteration', sellPaise: 5_000, quantity: 9999, reorderLevel: 5, product: { id: 'p-tailor', name: 'Alteration', itemKind: 'SERVICE' } },
      { id: 'old', name: 'Agarbatti', sellPaise: 1_000, quantity: 7, unit: 'box' },
    ]);
  });
  afterEach(() => useAuthStore.setState({ role: before.role, linkedStaffAccess: before.linkedStaffAccess }));

  it('groups the rows under their products, with the pricing the counter reads and the stock the stock list reads', async () => {
    const products = (await call('/api/v1/shop/products')) as Record<string, unknown>[];
    expect(products.map((p) => [p.key, p.id, p.name])).toEqual([
      ['legacy:old', null, 'Agarbatti'],
      ['p-tailor', 'p-tailor', 'Alteration'],
      ['p-saffron', 'p-saffron', 'Saffron'],
    ]);
    expect(products[2]).toMatchObject({
      itemKind: 'PRODUCT',
      discountKind: 'PERCENT',
      discountValue: 10,
      gstRatePercent: 5,
      categoryKey: 'spices',
      // The product's copy on the row leaves out the sub-category: the row's own is taken.
      subCategoryKey: 'whole',
      hasVariants: true,
      totalQuantity: 3,
      lowStockCount: 2,
    });
    const variants = products[2]?.variants as Record<string, unknown>[];
    expect(variants.map((v) => [v.id, v.sellPaise, v.displayName, v.isLowStock])).toEqual([
      ['saf-1', '26000', 'Saffron - 1 g', true],
      ['saf-2', '50000', 'Saffron - 2 g', true],
    ]);
    // A service's 9999 counts as unlimited: neither stock on hand nor low.
    expect(products[1]).toMatchObject({ itemKind: 'SERVICE', totalQuantity: 0, lowStockCount: 0, hasVariants: false, discountKind: null });
    expect(products[0]).toMatchObject({ isLegacy: true, unit: 'box', discountKind: null, gstRatePercent: null, totalQuantity: 7 });
  });

  it.each([
    ['OWNER', {}, true],
    ['ACCOUNTANT', {}, true],
    ['CASHIER', { canBill: true }, true],
    ['CASHIER', { canManageInventory: true }, true],
    ['CASHIER', { canViewInventoryReadOnly: true }, true],
    ['CASHIER', {}, false],
    ['VIEWER', {}, false],
  ])('a %s with staff rights %o is answered: %s', async (role, rights, answered) => {
    useAuthStore.setState({ role, linkedStaffAccess: { ...defaultStaffAccess(), ...rights } });
    if (answered) await expect(call('/api/v1/shop/products')).resolves.toHaveLength(3);
    else await expect(call('/api/v1/shop/products')).rejects.toThrow('You do not have permission to do this');
  });
});
