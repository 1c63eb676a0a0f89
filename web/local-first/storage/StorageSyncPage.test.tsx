import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiClientError, type ApiRequestInit } from '@/foundation/api';
import { setApiRuntime } from '@/foundation/api/apiRuntime';
import { emptyAuthState, useAuthStore } from '@/foundation/session/authStore';
import { writeNativeDisplayCache, type NativeDisplayCache } from '@/foundation/session/displayCache';
import { issueOfflineSessionTicket } from '@/foundation/session/offlineTicket';
import { newSyncMeta } from '../db/syncMeta';
import type { OutboxRow } from '../outbox/outboxRow';
import { FakeSyncCloud, openTestWindow, type TestWindow } from '../sync/fakeSyncCloud.testkit';
import { STOCK_CONFLICT_MESSAGE } from '../sync/syncErrorTexts';
import { setSyncEngine } from '../sync/syncEngine';
import { OfflinePrepareCard } from './OfflinePrepareCard';
import { StorageSyncPage } from './StorageSyncPage';
import { STORAGE_RECOMPUTE_PATH, STORAGE_USAGE_PATH, type StorageUsage } from './storageUsage';
import {
  CLOUD_READER_TEXT,
  LOCAL_CATALOG_READY,
  OFFLINE_WITH_SESSION_TEXT,
  PREPARE_CARD_TITLE,
  PREPARE_NEEDS_VERIFIED_SESSION,
  PREPARE_READY,
  PREPARED_TEXT,
  RECOVERY_TITLE,
  SESSION_NOT_VERIFIED_TEXT,
} from './storageTexts';

const ORG = 'org-1';
const MB = 1024 * 1024;

let cloud: FakeSyncCloud;
let win: TestWindow;
let usage: StorageUsage | 'unreachable';
let recomputed: StorageUsage | 'unreachable';

function storageCloud(path: string, init: ApiRequestInit = {}) {
  const answer = path === STORAGE_RECOMPUTE_PATH && init.method === 'POST' ? recomputed : usage;
  if (answer === 'unreachable') return Promise.reject(new TypeError('Failed to fetch'));
  return Promise.resolve(answer);
}

function openWindow(options: { hub?: boolean; insideShell?: boolean; online?: boolean } = {}) {
  win = openTestWindow(
    {
      fetch: (<T,>(path: string, init?: ApiRequestInit) =>
        path === STORAGE_USAGE_PATH || path === STORAGE_RECOMPUTE_PATH
          ? (storageCloud(path, init) as Promise<T>)
          : cloud.fetch<T>(path, init)) as FakeSyncCloud['fetch'],
    },
    { hub: options.hub, insideShell: options.insideShell },
  );
  win.online.value = options.online ?? true;
  setSyncEngine(win.engine);
}

const row = (id: string, kind: string, status: OutboxRow['status'], lastError: string | null, createdAt = '2025-06-01T09:59:00.000Z'): OutboxRow => ({
  id,
  orgId: ORG,
  kind,
  payload: { clientId: id },
  status,
  createdAt,
  attempts: status === 'DEAD' ? 8 : 1,
  lastError,
});

async function renderPage() {
  const view = render(<StorageSyncPage />);
  await waitFor(() => expect(screen.queryByText('Loading storage…')).toBeNull());
  return view;
}

async function renderWithList() {
  await renderPage();
  return screen.findByRole('region', { name: RECOVERY_TITLE });
}

const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
const text = () => document.body.textContent ?? '';

beforeEach(() => {
  localStorage.clear();
  cloud = new FakeSyncCloud();
  usage = { usedBytes: 40 * MB, quotaBytes: 100 * MB, lastMeasuredAt: '2026-12-15T10:35:00.000Z' };
  recomputed = { usedBytes: 96 * MB, quotaBytes: 100 * MB, lastMeasuredAt: '2026-12-15T11:35:00.000Z' };
  useAuthStore.setState({
    ...emptyAuthState(),
    activeOrganizationId: ORG,
    activeBusinessType: 'SHOPKEEPER',
    status: 'authenticated',
    initialized: true,
    sessionVerified: true,
  });
  openWindow();
});

afterEach(() => {
  setSyncEngine(null);
  setApiRuntime(null);
  useAuthStore.setState(emptyAuthState());
});

describe('the Storage & Sync page', () => {
  it('offline on the PC with a saved session works from the figures kept on the device', async () => {
    usage = 'unreachable';
    openWindow({ online: false });
    setApiRuntime({ isNativeShell: () => true, isOnline: () => false });
    issueOfflineSessionTicket('u-1');
    writeNativeDisplayCache({ activeOrganizationId: ORG, cachedAt: new Date().toISOString() } as NativeDisplayCache);
    useAuthStore.setState({ sessionVerified: false });
    await win.db.setMeta({
      ...newSyncMeta(ORG, '25-26'),
      catalogSynced: true,
      lastSyncAt: '2026-12-14T04:30:00.000Z',
      storage: { usedBytes: 1536, quotaBytes: MB },
    });

    render(<StorageSyncPage />);
    expect(screen.getByText('Loading storage…')).toBeTruthy();
    await screen.findByText(LOCAL_CATALOG_READY);
    expect(text()).toContain('1.5 KB / 1 MB');
    expect(text()).toContain(OFFLINE_WITH_SESSION_TEXT);
    expect(text()).toContain('Last sync: 14 Dec 2026, 10:00 am');
    expect(button('Sync shop data now').disabled).toBe(true);
    expect(button('Repair full catalog from cloud').disabled).toBe(true);
    expect(button('Prepare for offline').disabled).toBe(true);
    expect(text()).toContain(PREPARE_NEEDS_VERIFIED_SESSION);
  });

  it('shows the cloud figures when it answers, and a recalculation replaces them unless it fails', async () => {
    await renderPage();
    expect(text()).toContain('40 MB / 100 MB · 40%');
    expect(text()).not.toContain(LOCAL_CATALOG_READY);
    expect(text()).toContain('Last sync: Never');

    fireEvent.click(button('Recalculate usage'));
    await screen.findByText('You are near your cloud storage limit. Shop billing and sync still work.');
    expect(text()).toContain('96 MB / 100 MB · 96%');

    recomputed = 'unreachable';
    fireEvent.click(button('Recalculate usage'));
    await waitFor(() => expect(button('Recalculate usage').disabled).toBe(false));
    expect(text()).toContain('96 MB / 100 MB · 96%');
  });

  it('in a browser that is no hub offers neither the preparation nor the recovery list', async () => {
    openWindow({ hub: false, insideShell: false });
    await win.db.enqueue(row('r-1', 'sale.create', 'DEAD', 'Push failed'));
    useAuthStore.setState({ activeBusinessType: 'CONTRACTOR' });
    await renderPage();
    expect(screen.queryByText(PREPARE_CARD_TITLE)).toBeNull();
    expect(screen.queryByRole('region', { name: RECOVERY_TITLE })).toBeNull();
    expect(text()).toContain(CLOUD_READER_TEXT);
    expect(screen.queryByRole('button', { name: 'Sync shop data now' })).toBeNull();
    // Other businesses see the file quota and are told shop data does not count against it.
    expect(text()).toContain('Photos, PDFs & backups');
    expect(screen.getByText('do not use').tagName).toBe('STRONG');
  });

  it('offers to verify an unverified session online and runs the re-verification', async () => {
    const bootstrap = vi.fn(async () => {
      useAuthStore.setState({ sessionVerified: true });
    });
    useAuthStore.setState({ sessionVerified: false, bootstrap });
    await renderPage();
    expect(text()).toContain(SESSION_NOT_VERIFIED_TEXT);
    expect(button('Sync shop data now').disabled).toBe(true);
    fireEvent.click(button('Verify session'));
    await waitFor(() => expect(screen.queryByText(SESSION_NOT_VERIFIED_TEXT)).toBeNull());
    expect(bootstrap).toHaveBeenCalledOnce();
    expect(button('Sync shop data now').disabled).toBe(false);
  });

  it('syncs at once and repairs the catalogue from the shop data card', async () => {
    cloud.inventory = [{ id: 'inv-1', quantity: 2 }];
    win.deps.store.getState().setStockConflict(true);
    await win.engine.enqueueMutation(ORG, 'customer.upsert', { name: 'Ravi' });
    await renderPage();
    expect(text()).toContain('Waiting to upload: 1');
    fireEvent.click(button('Sync shop data now'));
    await waitFor(() => expect(text()).toContain('Waiting to upload: 0'));
    expect(cloud.callsTo('/api/v1/sync/push')).toHaveLength(1);

    fireEvent.click(button('Repair full catalog from cloud'));
    await waitFor(() => expect(win.deps.store.getState().stockConflict).toBe(false));
    expect(cloud.callsTo('/api/v1/sync/pull').at(-1)!.params.get('fullCatalog')).toBe('1');
  });
});

describe('the preparation card', () => {
  it('prepares, then offers to prepare again; a thrown failure shows its message', async () => {
    const prepare = vi.fn(async (orgId: string | null) => {
      localStorage.setItem(`kalvendrix.device.offlinePrepared.v1.${orgId}`, '1');
      return { ok: true, catalogSynced: true, message: PREPARE_READY };
    });
    const { rerender } = render(<OfflinePrepareCard orgId={ORG} sessionVerified prepare={prepare} />);
    fireEvent.click(button('Prepare for offline'));
    expect(button('Downloading…').disabled).toBe(true);
    await screen.findByText(PREPARE_READY);
    expect(prepare).toHaveBeenCalledWith(ORG);

    rerender(<OfflinePrepareCard orgId={ORG} sessionVerified prepare={() => Promise.reject(new Error('Pull timed out'))} />);
    expect(text()).toContain(PREPARED_TEXT);
    fireEvent.click(button('Re-prepare offline data'));
    await screen.findByText('Pull timed out');
    rerender(<OfflinePrepareCard orgId={ORG} sessionVerified prepare={() => Promise.reject(new Error(''))} />);
    fireEvent.click(button('Re-prepare offline data'));
    await screen.findByText('Could not prepare this PC.');
    rerender(<OfflinePrepareCard orgId={null} sessionVerified prepare={prepare} />);
    expect(button('Prepare for offline').disabled).toBe(true);
  });
});

describe('the Sync recovery list', () => {
  const groupOf = (heading: string) => screen.getByText(heading).parentElement as HTMLElement;

  it('groups failed and waiting rows and dismisses a dead one only when confirmed', async () => {
    await win.db.enqueue(row('stock-1', 'stock.adjust', 'DEAD', STOCK_CONFLICT_MESSAGE, '2025-06-01T09:50:00.000Z'));
    await win.db.enqueue(row('bill-1', 'sale.create', 'ERROR', 'Bill number already used', '2025-06-01T09:51:00.000Z'));
    await win.db.enqueue(row('exp-1', 'expense.create', 'PENDING', null, '2025-06-01T09:52:00.000Z'));
    await win.db.enqueue({ ...row('done-1', 'expense.create', 'DONE', null), attempts: 0 });
    const list = await renderWithList();
    expect(within(list).getAllByRole('heading', { level: 5 }).map((h) => h.textContent)).toEqual([
      'Stock conflicts (1)',
      'Bill numbers (1)',
      'Other (1)',
    ]);
    expect(within(groupOf('Stock conflicts (1)')).getByText('DEAD')).toBeTruthy();
    expect(within(groupOf('Stock conflicts (1)')).getByRole('link', { name: 'Open inventory' }).getAttribute('href')).toBe(
      '/shop/b/_/inventory',
    );
    expect(within(groupOf('Bill numbers (1)')).getByText('Bill number already used')).toBeTruthy();
    expect(within(groupOf('Other (1)')).queryByRole('button')).toBeNull();
    expect(within(list).getByRole('button', { name: 'Retry all repairable' })).toBeTruthy();
    expect(text()).toContain('Failed (needs action): 1');

    fireEvent.click(button('Dismiss'));
    fireEvent.click(button('Cancel'));
    fireEvent.click(button('Dismiss'));
    fireEvent.click(button('Confirm dismiss'));
    await waitFor(() => expect(screen.queryByText('Stock conflicts (1)')).toBeNull());
    expect((await win.db.getById('outbox', 'stock-1')) as OutboxRow).toMatchObject({ status: 'DISMISSED' });
    expect(text()).not.toContain('Failed (needs action)');
    expect(win.deps.store.getState().deadCount).toBe(0);
    // One repairable row is left: it is retried on its own.
    expect(screen.queryByRole('button', { name: 'Retry all repairable' })).toBeNull();

    fireEvent.click(button('Retry'));
    await waitFor(() => expect(screen.queryByText('Bill numbers (1)')).toBeNull());
    expect(cloud.applied.has('bill-1')).toBe(true);
  });

  it('offers a single dead stock row its repair and dismissal, but no retry of all', async () => {
    cloud.inventory = [{ id: 'inv-7', quantity: 3 }];
    await win.db.enqueue({
      ...row('stock-1', 'stock.adjust', 'DEAD', STOCK_CONFLICT_MESSAGE),
      payload: { clientId: 'stock-1', inventoryItemId: 'inv-7', quantity: 1, stockVersion: 1 },
    });
    await renderWithList();
    expect(screen.queryByRole('button', { name: 'Retry all repairable' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Retry' })).toBeNull();
    expect(button('Dismiss')).toBeTruthy();
    fireEvent.click(button('Repair catalog & retry'));
    expect(button('Repair catalog & retry').disabled).toBe(true);
    await waitFor(() => expect(screen.queryByRole('region', { name: RECOVERY_TITLE })).toBeNull());
    expect(cloud.callsTo('/api/v1/sync/pull')[0]!.params.get('fullCatalog')).toBe('1');
    expect(cloud.applied.has('stock-1')).toBe(true);
  });

  it('retries every repairable row after one catalogue pull, and a failed action leaves the rows', async () => {
    await win.db.enqueue(row('a', 'sale.create', 'ERROR', 'Push failed'));
    await win.db.enqueue(row('b', 'customer.upsert', 'DEAD', 'Push failed'));
    await renderWithList();

    cloud.failNext('/api/v1/sync/pull', new ApiClientError(503, 'UNAVAILABLE', 'Service unavailable'));
    fireEvent.click(button('Retry all repairable'));
    await screen.findByText('Service unavailable');
    expect(button('Retry all repairable').disabled).toBe(false);
    expect(((await win.db.getById('outbox', 'b')) as OutboxRow).status).toBe('DEAD');

    fireEvent.click(button('Retry all repairable'));
    await waitFor(() => expect(screen.queryByRole('region', { name: RECOVERY_TITLE })).toBeNull());
    expect(cloud.callsTo('/api/v1/sync/push')).toHaveLength(1);
    expect([...cloud.applied.keys()].sort()).toEqual(['a', 'b']);
    await act(async () => undefined);
  });
});
