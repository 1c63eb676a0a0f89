// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { setSessionHooks } from '@/foundation/session/sessionHooks';
import { newSyncMeta } from '../db/syncMeta';
import { FakeSyncCloud, openTestWindow, type TestWindow } from '../sync/fakeSyncCloud.testkit';
import { setSyncEngine } from '../sync/syncEngine';
import { warmCatalogue } from './connectStorageSessionHooks';
import { isDesktopOfflinePrepared, markDesktopOfflinePrepared, offlinePreparedKey } from './offlinePrepared';
import { prepareDesktopForOffline, type PrepareDeps } from './prepareDesktopForOffline';
import {
  PREPARE_CATALOG_UNFINISHED,
  PREPARE_DESKTOP_ONLY,
  PREPARE_NEEDS_INTERNET,
  PREPARE_NO_ORGANIZATION,
  PREPARE_READY,
} from './storageTexts';

const ORG = 'org-1';
let cloud: FakeSyncCloud;
let win: TestWindow;
let steps: string[];

function deps(overrides: Partial<PrepareDeps> = {}): PrepareDeps {
  return {
    insideShell: () => true,
    isHub: () => true,
    isOnline: () => true,
    fetchBranchConfig: async () => steps.push('branches'),
    pullFullCatalog: async (orgId) => {
      steps.push('catalogue');
      await win.engine.pullFullCatalog(orgId);
    },
    seedBranchConfig: async () => steps.push('seed'),
    catalogSynced: async (orgId) => (await win.db.getMeta(orgId))?.catalogSynced === true,
    markPrepared: markDesktopOfflinePrepared,
    ...overrides,
  };
}

beforeEach(() => {
  localStorage.clear();
  cloud = new FakeSyncCloud();
  cloud.inventory = [{ id: 'inv-1', quantity: 4 }];
  win = openTestWindow(cloud);
  steps = [];
});

afterEach(() => {
  setSyncEngine(null);
  setSessionHooks(null);
});

describe('preparing this PC for offline billing', () => {
  it.each([
    ['no organisation', null, {}, PREPARE_NO_ORGANIZATION],
    ['an ordinary browser', ORG, { insideShell: () => false }, PREPARE_DESKTOP_ONLY],
    ['a device that is not a sync hub', ORG, { isHub: () => false }, PREPARE_DESKTOP_ONLY],
    ['an offline browser', ORG, { isOnline: () => false }, PREPARE_NEEDS_INTERNET],
  ] as const)('refuses on %s without downloading anything', async (_case, orgId, overrides, message) => {
    expect(await prepareDesktopForOffline(orgId, deps(overrides))).toEqual({ ok: false, message });
    expect(steps).toEqual([]);
    expect(cloud.calls).toHaveLength(0);
    expect(isDesktopOfflinePrepared(ORG)).toBe(false);
  });

  it('downloads branches and the whole catalogue, keeps the branches and marks the PC prepared', async () => {
    const result = await prepareDesktopForOffline(ORG, deps());
    expect(result).toEqual({ ok: true, catalogSynced: true, message: PREPARE_READY });
    expect(steps).toEqual(['branches', 'catalogue', 'seed']);
    expect(cloud.callsTo('/api/v1/sync/pull')[0]!.params.get('fullCatalog')).toBe('1');
    expect(await win.db.getAll('inventory', ORG)).toHaveLength(1);
    expect(localStorage.getItem(offlinePreparedKey(ORG))).toBe('1');
    expect(isDesktopOfflinePrepared('org-2')).toBe(false);
  });

  it('does not mark the PC when the catalogue did not complete', async () => {
    const result = await prepareDesktopForOffline(ORG, deps({ pullFullCatalog: async () => undefined }));
    expect(result).toEqual({ ok: false, catalogSynced: false, message: PREPARE_CATALOG_UNFINISHED });
    expect(isDesktopOfflinePrepared(ORG)).toBe(false);
  });

  it('passes a failed catalogue page on to the caller and leaves the PC unprepared', async () => {
    cloud.failNext('/api/v1/sync/pull');
    await expect(prepareDesktopForOffline(ORG, deps())).rejects.toThrow('Failed to fetch');
    expect(steps).toEqual(['branches', 'catalogue']);
    expect(isDesktopOfflinePrepared(ORG)).toBe(false);
  });

  it('treats a storage that cannot be written or read as not prepared', () => {
    const original = Storage.prototype.setItem;
    Storage.prototype.setItem = () => {
      throw new Error('QuotaExceededError');
    };
    try {
      expect(() => markDesktopOfflinePrepared(ORG)).not.toThrow();
    } finally {
      Storage.prototype.setItem = original;
    }
    expect(isDesktopOfflinePrepared(ORG)).toBe(false);
    expect(isDesktopOfflinePrepared(null)).toBe(false);
  });
});

describe('the warm-up after sign-in', () => {
  it('pulls the catalogue once and then marks the PC prepared', async () => {
    setSyncEngine(win.engine);
    await warmCatalogue(ORG);
    expect(cloud.callsTo('/api/v1/sync/pull')).toHaveLength(1);
    expect(isDesktopOfflinePrepared(ORG)).toBe(true);

    await warmCatalogue(ORG);
    expect(cloud.callsTo('/api/v1/sync/pull')).toHaveLength(1);
  });

  it('leaves a device that already holds the catalogue alone', async () => {
    await win.db.setMeta({ ...newSyncMeta(ORG, '25-26'), catalogSynced: true });
    setSyncEngine(win.engine);
    await warmCatalogue(ORG);
    expect(cloud.calls).toHaveLength(0);
  });
});
