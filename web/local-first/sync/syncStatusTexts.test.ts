import { describe, expect, it } from 'vitest';
import { classifyOutboxErrorClass, outboxErrorClassLabel } from '../outbox/outboxErrorClass';
import { STOCK_CONFLICT_MESSAGE } from './syncErrorTexts';
import {
  LOCAL_DATA_UNREADABLE_ALERT,
  LOCAL_STOCK_CONFLICT_ALERT,
  localDataAlertText,
  syncBanner,
  syncPill,
} from './syncStatusTexts';
import { createSyncStore, INITIAL_SYNC_STATE, type SyncState } from './useSyncStore';

const state = (patch: Partial<SyncState>): SyncState => ({ ...INITIAL_SYNC_STATE, ...patch });

describe('the status pill', () => {
  it.each([
    [{ sessionBlocked: true, connection: 'offline' }, 'Verify session', 'blocked'],
    [{ connection: 'offline', deadCount: 2 }, 'Offline', 'offline'],
    [{ connection: 'syncing', deadCount: 2 }, 'Syncing', 'syncing'],
    [{ connection: 'online', deadCount: 1, stuckCount: 1 }, 'Sync failed', 'failed'],
    [{ connection: 'online', stuckCount: 1 }, 'Sync stuck', 'failed'],
    [{ connection: 'error', pending: 3 }, 'Sync failed', 'failed'],
    [{ pending: 3, errorCount: 1 }, '3 waiting', 'plain'],
    [{ errorCount: 2 }, '2 retrying', 'plain'],
    [{}, 'Synced', 'plain'],
  ] as const)('%j → %s', (patch, label, tone) => {
    expect(syncPill(state(patch))).toEqual({ label, tone, tooltip: label });
  });

  it('shows the problem as its tooltip', () => {
    expect(syncPill(state({ connection: 'error', lastError: 'Shop database was busy.' })).tooltip).toBe('Shop database was busy.');
  });
});

describe('the offline banner', () => {
  const still = 'Counter billing still works from the copy on this device.';
  it.each([
    ['syncing with changes', { connection: 'syncing', pending: 4 }, true, 'Syncing 4 change(s) with the server…'],
    ['syncing nothing', { connection: 'syncing' }, true, 'Syncing shop data with the server…'],
    [
      'offline',
      { connection: 'offline', pending: 2 },
      false,
      'No internet — bills, returns and stock still work on this device. 2 change(s) will upload when Wi\u2011Fi returns.',
    ],
    ['error with a problem, browser online', { connection: 'error', lastError: 'Customer not found.' }, true, `Customer not found. ${still}`],
    [
      'error of the local database',
      { connection: 'error', lastError: 'Local shop database could not initialize (missing: sales)' },
      false,
      'Local shop copy was outdated and is being repaired — tap Sync on Settings → Storage, or refresh the page.',
    ],
    ['error offline with a problem', { connection: 'error', lastError: 'Oops' }, false, `Shop sync failed: Oops. ${still}`],
    ['error from file storage', { connection: 'error', lastError: 'Cloud backup failed' }, false, `Could not sync shop data with the server. ${still}`],
    ['error without words', { connection: 'error' }, true, `Could not sync shop data with the server. ${still}`],
  ] as const)('%s', (_name, patch, browserOnline, text) => {
    expect(syncBanner(state(patch), browserOnline)?.text).toBe(text);
  });

  it('asks for attention to failed uploads with a link to Storage & Sync, and says nothing otherwise when online', () => {
    const banner = syncBanner(state({ connection: 'online', errorCount: 2, deadCount: 1 }), true)!;
    expect(`${banner.text}${banner.link!.label}${banner.link!.after}`).toBe(
      '3 upload(s) need attention. Review in Storage & Sync.',
    );
    expect(banner.link!.href).toBe('/settings/storage');
    expect(syncBanner(state({ connection: 'online', pending: 9 }), true)).toBeNull();
  });
});

describe('the local data alert', () => {
  it.each([
    [{ ok: false, message: 'Broken' }, true, LOCAL_STOCK_CONFLICT_ALERT],
    [{ ok: false, message: 'Could not load encrypted shop data from this PC.' }, false, 'Could not load encrypted shop data from this PC.'],
    [{ ok: false, message: null }, false, LOCAL_DATA_UNREADABLE_ALERT],
    [{ ok: true, message: null }, false, null],
  ])('%j, conflict %s', (health, conflict, text) => {
    expect(localDataAlertText(health, conflict)).toBe(text);
  });
});

describe('the sync store', () => {
  it('an error text, or given-up or stuck rows, mean a failed connection; none means online', () => {
    const store = createSyncStore();
    store.getState().setError('Busy');
    expect(store.getState()).toMatchObject({ connection: 'error', lastError: 'Busy' });
    store.getState().setError(null);
    expect(store.getState().connection).toBe('online');
    store.getState().setOutboxSummary({ pending: 1, error: 2, dead: 1, stuck: 0, syncing: 0 });
    store.getState().setError('');
    expect(store.getState()).toMatchObject({ connection: 'error', pending: 1, errorCount: 2, deadCount: 1 });
  });

  it('keeps storage figures that a partial update leaves out', () => {
    const store = createSyncStore();
    store.getState().setStorage({ storageUsedLabel: '1.5 KB', storagePercent: 12 });
    store.getState().setStorage({ quotaFull: true });
    expect(store.getState()).toMatchObject({ storageUsedLabel: '1.5 KB', storagePercent: 12, quotaFull: true, storageQuotaLabel: null });
  });
});

describe('recovery groups', () => {
  it.each([
    [{ kind: ' Attendance.Check_In ', lastError: 'x' }, 'attendance'],
    [{ kind: 'sale.create', lastError: 'previousJson missing' }, 'attendance'],
    [{ kind: 'bill.renumber', lastError: null }, 'bill'],
    [{ kind: 'sale.create', lastError: 'ShopBillCounter overflow' }, 'bill'],
    [{ kind: 'customer.upsert', lastError: 'Not enough stock for X' }, 'stock'],
    [{ kind: 'sale.create', lastError: STOCK_CONFLICT_MESSAGE }, 'stock'],
    [{ kind: 'expense.create', lastError: STOCK_CONFLICT_MESSAGE }, 'other'],
    [{ kind: 'return.create', lastError: 'Inventory item not found' }, 'stock'],
    [{ kind: 'sale.create', lastError: 'TCS rate missing' }, 'tcs'],
    [{ kind: 'expense.create', lastError: 'nope' }, 'other'],
  ] as const)('%j → %s', (row, cls) => {
    expect(classifyOutboxErrorClass(row)).toBe(cls);
  });

  it('labels each group', () => {
    expect(['stock', 'bill', 'attendance', 'tcs', 'other'].map((c) => outboxErrorClassLabel(c as never))).toEqual([
      'Stock conflicts',
      'Bill numbers',
      'Attendance',
      'TCS / tax',
      'Other',
    ]);
  });
});
