// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getActiveBranchCode, getActiveBranchId, setActiveBranchCode, setActiveBranchId } from '../api/activeBranch';
import { setLocalApi, noLocalApi } from '../api/localApiPort';
import { branch, config, freshBranchWorld, leaveBranchWorld, ORG, OTHER_ORG, storeDisplayCache, type BranchWorld } from './branch.testkit';
import { branchConfigCacheKey, readShopBranchConfigCache, writeShopBranchConfigCache } from './branchConfigCache';
import { fetchShopBranchConfig, seedOfflineShopBranchConfig, SHOP_BRANCH_CONFIG_PATH } from './fetchShopBranchConfig';
import { setLocalBranchRecords } from './localBranchRecords';
import { runSessionHook, setSessionHooks } from '../session/sessionHooks';
import { connectBranchSessionHooks } from './connectBranchSessionHooks';
import { useAuthStore } from '../session/authStore';
import { setActiveOrganizationId } from '../api/activeOrganization';

const ROUTE = `GET ${SHOP_BRANCH_CONFIG_PATH}`;
const B1 = '0b5c1a52-8d3e-4c6f-9a27-5e1f0d2c7b44';
const B2 = 'DC08C72C-c4d2-4cf7-802a-9e5e2746c697';

let world: BranchWorld;

beforeEach(() => {
  world = freshBranchWorld();
});

afterEach(() => leaveBranchWorld());

const CACHED_THREE = [{ id: 'b-main', code: 'main', isDefault: true }, { id: 'b-station', code: 'station' }, { id: 'b-mall', code: 'mall' }];

const threeBranches = () =>
  config([branch('b-main', 'main', { isDefault: true }), branch('b-station', 'station'), branch('b-mall', 'mall')]);

describe('fetchShopBranchConfig over the network', () => {
  it('reads, normalises and caches the answer, defaulting what it leaves out', async () => {
    world.cloud.on(ROUTE, {
      data: {
        branches: [
          { id: 'b-main', code: '  MAIN ', name: 'Main Bazaar', isDefault: true, headStaffId: 's-1' },
          { id: 42, code: 'station', name: 'Station Road' },
          { code: 'orphan' },
          { id: 'b-main', code: 'again' },
        ],
      },
    });
    const answer = await fetchShopBranchConfig(ORG);
    expect(answer).toEqual({
      branches: [
        { id: 'b-main', code: 'MAIN', name: 'Main Bazaar', isDefault: true, headStaffId: 's-1' },
        { id: '42', code: 'station', name: 'Station Road', isDefault: false },
      ],
      lockedBranchId: null,
      canViewAllBranches: true,
      settings: { enabled: false, preset: 'one_shop', customers: 'SHARED', inventory: 'ISOLATED', udhaar: 'SHARED' },
      source: 'network',
    });
    const cached = readShopBranchConfigCache(ORG);
    expect(cached?.branches.map((b) => b.id)).toEqual(['b-main', '42']);
    expect(cached?.cachedAt).toMatch(/^\d{4}-\d\d-\d\dT/);
    expect(world.cloud.seen[0]?.headers['x-organization-id']).toBe(ORG);
  });

  it('keeps the restriction and settings the cloud sends', async () => {
    world.cloud.on(ROUTE, {
      data: {
        branches: [branch('b-main', 'main')],
        lockedBranchId: 'b-main',
        canViewAllBranches: false,
        settings: { enabled: true, preset: 'hq_warehouse', customers: 'SHARED', inventory: 'bogus' },
      },
    });
    const answer = await fetchShopBranchConfig(ORG);
    expect(answer).toMatchObject({
      lockedBranchId: 'b-main',
      canViewAllBranches: false,
      settings: { enabled: true, preset: 'hq_warehouse', customers: 'SHARED', inventory: 'ISOLATED', udhaar: 'SHARED' },
    });
  });

  it('never lets an answer without branches replace a good copy', async () => {
    writeShopBranchConfigCache(ORG, threeBranches());
    world.cloud.on(ROUTE, { data: { branches: [] } });
    const answer = await fetchShopBranchConfig(ORG);
    expect(answer).toMatchObject({ branches: [], source: 'network' });
    expect(readShopBranchConfigCache(ORG)?.branches).toHaveLength(3);
  });

  interface FallbackCase {
    name: string;
    arrange: (w: BranchWorld) => void;
    orgId?: string;
    preferNetwork?: boolean;
    /** Requests that reach the cloud. */
    requests: number;
  }

  it.each<FallbackCase>([
    { name: 'a refusal', arrange: (w) => w.cloud.on(ROUTE, { status: 500, error: { code: 'INTERNAL', message: 'boom' } }), requests: 1 },
    { name: 'a network failure', arrange: (w) => w.cloud.on(ROUTE, 'network-error'), requests: 2 },
    { name: 'an offline browser', arrange: (w) => w.setOnline(false), requests: 0 },
    { name: 'preferNetwork false', arrange: () => undefined, preferNetwork: false, requests: 0 },
    { name: 'an organisation that is not the active one', arrange: () => undefined, orgId: OTHER_ORG, requests: 0 },
  ])('falls back to the device after $name', async ({ arrange, orgId = ORG, preferNetwork, requests }) => {
    writeShopBranchConfigCache(orgId, threeBranches());
    world.cloud.on(ROUTE, { data: { branches: [branch('b-cloud', 'cloud')] } });
    arrange(world);
    const answer = await fetchShopBranchConfig(orgId, { preferNetwork });
    expect(answer.source).toBe('offline');
    expect(answer.branches.map((b) => b.code)).toEqual(['main', 'station', 'mall']);
    expect(world.cloud.seen).toHaveLength(requests);
  });

  it('takes an answer of the device’s own local API as an offline one', async () => {
    setLocalApi({ ...noLocalApi, keepsLocalStore: () => true, shouldHandleLocally: () => true, handleLocalApi: async () => ({ ...threeBranches(), source: 'offline' }) });
    writeShopBranchConfigCache(ORG, threeBranches());
    const answer = await fetchShopBranchConfig(ORG);
    expect(answer.source).toBe('offline');
    expect(world.cloud.seen).toHaveLength(0);
  });
});

describe('fetchShopBranchConfig offline', () => {
  interface OfflineCase {
    name: string;
    arrange: (w: BranchWorld) => void;
    branches: { id: string; code: string; isDefault?: boolean }[];
    lockedBranchId: string | null;
    canViewAllBranches: boolean;
    active: string;
    activeCode: string;
  }

  it.each<OfflineCase>([
    {
      name: 'a cached configuration of three branches is used and the active one stays',
      arrange: () => {
        writeShopBranchConfigCache(ORG, threeBranches());
        setActiveBranchId('b-station');
      },
      branches: CACHED_THREE,
      lockedBranchId: null,
      canViewAllBranches: true,
      active: 'b-station',
      activeCode: 'station',
    },
    {
      name: 'an active branch the cache does not know gives way to the default',
      arrange: () => {
        writeShopBranchConfigCache(ORG, threeBranches());
        setActiveBranchId('b-gone');
      },
      branches: CACHED_THREE,
      lockedBranchId: null,
      canViewAllBranches: true,
      active: 'b-main',
      activeCode: 'main',
    },
    {
      name: '"all" gives way to the default branch',
      arrange: () => {
        writeShopBranchConfigCache(ORG, threeBranches());
        setActiveBranchId('all');
      },
      branches: CACHED_THREE,
      lockedBranchId: null,
      canViewAllBranches: true,
      active: 'b-main',
      activeCode: 'main',
    },
    {
      name: 'a cashier held to one branch works in it even when another was left active',
      arrange: () => {
        writeShopBranchConfigCache(ORG, { ...threeBranches(), lockedBranchId: 'b-mall', canViewAllBranches: false });
        setActiveBranchId('b-main');
      },
      branches: CACHED_THREE,
      lockedBranchId: 'b-mall',
      canViewAllBranches: false,
      active: 'b-mall',
      activeCode: 'mall',
    },
    {
      name: 'no cache: the display cache’s default branch "b1" with code "MAIN"',
      arrange: () => storeDisplayCache({ defaultBranchId: 'b1', defaultBranchCode: 'MAIN' }),
      branches: [{ id: 'b1', code: 'main', isDefault: true }],
      lockedBranchId: 'b1',
      canViewAllBranches: false,
      active: 'b1',
      activeCode: 'main',
    },
    {
      name: 'a display cache without a code takes the stored code',
      arrange: () => {
        storeDisplayCache({ defaultBranchId: 'b1' });
        setActiveBranchCode('Andheri');
      },
      branches: [{ id: 'b1', code: 'andheri', isDefault: true }],
      lockedBranchId: 'b1',
      canViewAllBranches: false,
      active: 'b1',
      activeCode: 'andheri',
    },
    {
      name: 'another organisation’s display cache is passed over for the stored active branch',
      arrange: () => {
        storeDisplayCache({ activeOrganizationId: OTHER_ORG, defaultBranchId: 'b-other' });
        setActiveBranchId('b-kept');
      },
      branches: [{ id: 'b-kept', code: 'main', isDefault: true }],
      lockedBranchId: 'b-kept',
      canViewAllBranches: false,
      active: 'b-kept',
      activeCode: 'main',
    },
    {
      name: 'no cache: local sales on two branches',
      arrange: (w) => {
        setActiveBranchCode('Station');
        w.local.sales = [{ branchId: B1 }, { branchId: '' }];
        w.local.inventory = [{ branchId: B2 }, { branchId: B1 }];
      },
      branches: [
        { id: B1, code: 'station', isDefault: true },
        { id: B2, code: 'dc08c72c', isDefault: false },
      ],
      lockedBranchId: null,
      canViewAllBranches: true,
      active: B1,
      activeCode: 'station',
    },
    {
      name: 'with "all" active the first branch found is the current one, coded "main"',
      arrange: (w) => {
        setActiveBranchId('all');
        w.local.sales = [{ branchId: B2 }, { branchId: B1 }];
      },
      branches: [
        { id: B2, code: 'main', isDefault: true },
        { id: B1, code: '0b5c1a52', isDefault: false },
      ],
      lockedBranchId: null,
      canViewAllBranches: true,
      active: B2,
      activeCode: 'main',
    },
    {
      name: 'local stock and returns of one branch restrict the user to it',
      arrange: (w) => {
        w.local.inventory = [{ branchId: B1 }];
        w.local.returns = [{ branchId: B1 }, { other: true }, null];
      },
      branches: [{ id: B1, code: 'main', isDefault: true }],
      lockedBranchId: B1,
      canViewAllBranches: false,
      active: B1,
      activeCode: 'main',
    },
    {
      name: 'a damaged cached copy counts as none',
      arrange: (w) => {
        localStorage.setItem(branchConfigCacheKey(ORG), '{"branches": [');
        w.local.purchases = [{ branchId: B1 }];
      },
      branches: [{ id: B1, code: 'main', isDefault: true }],
      lockedBranchId: B1,
      canViewAllBranches: false,
      active: B1,
      activeCode: 'main',
    },
  ])('$name', async ({ arrange, branches, lockedBranchId, canViewAllBranches, active, activeCode }) => {
    world.setOnline(false);
    arrange(world);
    const answer = await fetchShopBranchConfig(ORG);
    expect(answer.source).toBe('offline');
    expect(answer.branches.map(({ id, code, isDefault }) => ({ id, code, isDefault }))).toEqual(
      branches.map((b) => ({ isDefault: false, ...b })),
    );
    expect(answer.lockedBranchId).toBe(lockedBranchId);
    expect(answer.canViewAllBranches).toBe(canViewAllBranches);
    expect(getActiveBranchId()).toBe(active);
    expect(getActiveBranchCode()).toBe(activeCode);
    // Whatever the device rebuilt is there for next time.
    expect(readShopBranchConfigCache(ORG)?.branches.map((b) => b.id)).toEqual(branches.map((b) => b.id));
  });

  it('answers the empty configuration when the device knows no branch, also when its store cannot be read', async () => {
    world.setOnline(false);
    setLocalBranchRecords({
      readRecords: async () => {
        throw new Error('Local shop database could not initialize');
      },
    });
    await expect(fetchShopBranchConfig(ORG)).resolves.toEqual({
      branches: [],
      lockedBranchId: null,
      canViewAllBranches: false,
      settings: { enabled: false, preset: 'one_shop', customers: 'SHARED', inventory: 'ISOLATED', udhaar: 'SHARED' },
      source: 'offline',
    });
    expect(getActiveBranchId()).toBeNull();
    expect(readShopBranchConfigCache(ORG)).toBeNull();
  });

  it('keeps a cached copy’s own date when it is read back offline', async () => {
    localStorage.setItem(branchConfigCacheKey(ORG), JSON.stringify({ ...threeBranches(), cachedAt: '2025-01-02T03:04:05.000Z' }));
    world.setOnline(false);
    await fetchShopBranchConfig(ORG);
    expect(readShopBranchConfigCache(ORG)?.cachedAt).toBe('2025-01-02T03:04:05.000Z');
  });
});

describe('seedOfflineShopBranchConfig', () => {
  it('caches and applies what the local store shows, without asking the cloud', async () => {
    world.local.sales = [{ branchId: B1 }];
    const seeded = await seedOfflineShopBranchConfig(ORG);
    expect(seeded?.branches.map((b) => b.id)).toEqual([B1]);
    expect(readShopBranchConfigCache(ORG)?.lockedBranchId).toBe(B1);
    expect(getActiveBranchId()).toBe(B1);
    expect(world.cloud.seen).toHaveLength(0);
  });

  it('runs when the session seeds the offline branch configuration', async () => {
    setSessionHooks(null);
    connectBranchSessionHooks();
    world.local.sales = [{ branchId: B1 }];
    runSessionHook('seedOfflineBranchConfig', ORG);
    await vi.waitFor(() => expect(readShopBranchConfigCache(ORG)?.lockedBranchId).toBe(B1));
    setSessionHooks(null);
  });

  it('answers null and stores nothing when the device knows no branch', async () => {
    await expect(seedOfflineShopBranchConfig(ORG)).resolves.toBeNull();
    expect(localStorage.getItem(branchConfigCacheKey(ORG))).toBeNull();
  });
});

describe('two users on one device', () => {
  const OWNER = { id: 'user-owner', name: 'Rajesh Sharma', email: 'o@x.in', phone: null, isPlatformAdmin: false, organizationMembers: [] };
  const CASHIER = { ...OWNER, id: 'user-cashier', name: 'Priya Verma', email: 'c@x.in' };
  const ownersAnswer = { data: { branches: [branch('b-main', 'main', { isDefault: true }), branch('b-station', 'station')], canViewAllBranches: true } };

  beforeEach(() => {
    setSessionHooks(null);
    connectBranchSessionHooks();
  });
  afterEach(() => setSessionHooks(null));

  async function ownerReadsBranches() {
    useAuthStore.setState({ user: OWNER });
    world.cloud.on(ROUTE, ownersAnswer);
    expect((await fetchShopBranchConfig(ORG)).canViewAllBranches).toBe(true);
    world.cloud.on(ROUTE, { status: 503, error: { code: 'SERVICE_UNAVAILABLE', message: 'Busy' } });
  }

  it('a cashier after the owner’s sign-out, with the branch read failing, never gets the owner’s rights', async () => {
    await ownerReadsBranches();
    await useAuthStore.getState().logout();
    expect(localStorage.getItem(branchConfigCacheKey(ORG))).toBeNull();
    setActiveOrganizationId(ORG);
    useAuthStore.setState({ user: CASHIER });
    storeDisplayCache({ activeOrganizationId: ORG, defaultBranchId: 'b-main', defaultBranchCode: 'main' });
    const answer = await fetchShopBranchConfig(ORG);
    expect(answer).toMatchObject({ source: 'offline', lockedBranchId: 'b-main', canViewAllBranches: false });
  });

  it('a copy kept for the owner is none for the cashier, even when it was never cleared', async () => {
    await ownerReadsBranches();
    useAuthStore.setState({ user: CASHIER });
    expect(readShopBranchConfigCache(ORG)).toBeNull();
    const answer = await fetchShopBranchConfig(ORG);
    expect(answer.canViewAllBranches).not.toBe(true);
    // The owner's own copy is still the owner's.
    useAuthStore.setState({ user: OWNER });
    expect(readShopBranchConfigCache(ORG)?.canViewAllBranches).toBe(true);
  });
});
