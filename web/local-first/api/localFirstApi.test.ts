// @vitest-environment jsdom
import 'fake-indexeddb/auto';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { apiFetch, NEEDS_INTERNET_MESSAGE, noLocalApi, setActiveOrganizationId, setApiRuntime, setLocalApi } from '@/foundation/api';
import { getLocalDb } from '../db/getLocalDb';
import { setSyncHubShellDetection } from '../sync/syncHub';
import { localFirstApi } from './localFirstApi';

const ORG = 'org-handoff';

beforeEach(() => {
  setLocalApi(localFirstApi);
  setActiveOrganizationId(ORG);
  setApiRuntime({ isOnline: () => false });
  setSyncHubShellDetection(() => true);
});

afterEach(() => {
  setLocalApi(noLocalApi);
  setApiRuntime(null);
  setSyncHubShellDetection(null);
  setActiveOrganizationId(null);
});

describe('the API client hand-off', () => {
  it('answers offline shop calls from the page store and refuses the rest', async () => {
    await getLocalDb().putAll('sales', [
      { id: 'h1', orgId: ORG, data: { id: 'h1', billNumber: 'H-1', totalPaise: 500, createdAt: '2026-12-15T10:00:00.000Z', _pendingSync: true } },
    ]);
    const page = await apiFetch<{ items: { id: string; _pendingSync: boolean }[] }>('/api/v1/shop/sales?limit=10');
    expect(page.items).toMatchObject([{ id: 'h1', _pendingSync: true }]);
    await expect(apiFetch('/api/v1/staffing')).rejects.toThrow(NEEDS_INTERNET_MESSAGE);
    await expect(localFirstApi.tryLoadLocalSaleDetail('/api/v1/shop/tax-invoices/h1')).resolves.toMatchObject({ id: 'h1' });
    await expect(localFirstApi.tryLoadLocalSaleDetail('/api/v1/shop/retail-invoices/h1')).resolves.toBeNull();
    await expect(localFirstApi.hasLocalInventoryRows(ORG)).resolves.toBe(false);
  });
});
