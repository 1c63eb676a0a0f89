import { afterEach, describe, expect, it } from 'vitest';
import { createMemoryLocalDb } from '../db/memoryLocalDb';
import { newSyncMeta } from '../db/syncMeta';
import {
  isLocalSyncHub,
  refreshWebHubFromLocalMeta,
  resetSyncHubFlags,
  setSyncHubShellDetection,
  setWebHubCatalogSynced,
  syncWebHubLocalFirstFromOrgSettings,
} from './syncHub';

afterEach(() => {
  setSyncHubShellDetection(null);
  resetSyncHubFlags();
});

describe('which page synchronises', () => {
  it('the desktop shell always does', () => {
    setSyncHubShellDetection(() => true);
    syncWebHubLocalFirstFromOrgSettings({ webHubLocalFirstSales: false });
    expect(isLocalSyncHub()).toBe(true);
  });

  it('a browser follows the setting, else its own full catalogue pull', async () => {
    setSyncHubShellDetection(() => false);
    expect(isLocalSyncHub()).toBe(false);
    setWebHubCatalogSynced(true);
    expect(isLocalSyncHub()).toBe(true);
    syncWebHubLocalFirstFromOrgSettings({ webHubLocalFirstSales: false });
    expect(isLocalSyncHub()).toBe(false);
    syncWebHubLocalFirstFromOrgSettings({});
    expect(isLocalSyncHub()).toBe(true);

    const db = createMemoryLocalDb();
    await refreshWebHubFromLocalMeta('org-1', db);
    expect(isLocalSyncHub()).toBe(false);
    await db.setMeta({ ...newSyncMeta('org-1', '25-26'), catalogSynced: true });
    await refreshWebHubFromLocalMeta('org-1', db);
    expect(isLocalSyncHub()).toBe(true);
    syncWebHubLocalFirstFromOrgSettings({ webHubLocalFirstSales: true });
    setWebHubCatalogSynced(false);
    expect(isLocalSyncHub()).toBe(true);
  });
});
