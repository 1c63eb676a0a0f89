// @vitest-environment jsdom
import { QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getActiveBranchCode, getActiveBranchId, setActiveBranchCode, setActiveBranchId } from '../api/activeBranch';
import { getActiveOrganizationId } from '../api/activeOrganization';
import { useAuthStore } from '../session/authStore';
import { NATIVE_DISPLAY_CACHE_KEY } from '../session/storageKeys';
import type { OrganizationListEntry } from '../session/sessionTypes';
import { BRANCH_CHANGED_EVENT } from '../shell/useShopPath';
import { branch, config, freshBranchWorld, leaveBranchWorld, ORG, OTHER_ORG, storeDisplayCache, type BranchWorld } from './branch.testkit';
import type { ShopBranchConfig } from './shopBranchConfig';
import { switchActiveBranch } from './switchActiveBranch';
import { ORGANIZATION_SWITCH_PATH, switchOrganization } from './switchOrganization';

let world: BranchWorld;
let heard: ReturnType<typeof vi.fn>;

beforeEach(() => {
  world = freshBranchWorld({ inShell: false });
  heard = vi.fn();
  window.addEventListener(BRANCH_CHANGED_EVENT, heard);
});

afterEach(() => {
  window.removeEventListener(BRANCH_CHANGED_EVENT, heard);
  leaveBranchWorld();
});

/** A query cache holding answers of both organisations and the branch-independent config query. */
function cacheWithAnswers(): QueryClient {
  const client = new QueryClient({ defaultOptions: { queries: { staleTime: Infinity } } });
  client.setQueryData(['org', ORG, 'shop', 'inventory', 'default'], ['rice']);
  client.setQueryData(['org', OTHER_ORG, 'dashboard'], { sales: 1 });
  client.setQueryData(['shop', 'bill-counter', ORG], 41);
  client.setQueryData(['shop', 'branches', ORG, 'config'], config([]));
  return client;
}

const stale = (client: QueryClient, key: unknown[]) => client.getQueryState(key)?.isInvalidated ?? null;
const detail = (n = 0) => (heard.mock.calls[n]![0] as CustomEvent).detail;

const MAIN = branch('b-main', 'MAIN', { isDefault: true });
const STATION = branch('b-station', 'Station');
const BARE = branch('b-bare', '');
const shop = (extra: Partial<ShopBranchConfig> = {}) => config([MAIN, STATION, BARE], extra);

describe('switching branch', () => {
  it('on the built-in inventory page stays there, reads the organisation again and tells the pages', () => {
    const client = cacheWithAnswers();
    const navigate = vi.fn();
    setActiveBranchId('b-main');
    expect(switchActiveBranch('b-station', { config: shop(), queryClient: client, pathname: '/shop/b/_/inventory', navigate })).toBe(true);

    expect([getActiveBranchId(), getActiveBranchCode()]).toEqual(['b-station', 'station']);
    expect(navigate).not.toHaveBeenCalled();
    expect(heard).toHaveBeenCalledTimes(1);
    expect(detail()).toEqual({ branchId: 'b-station' });
    expect(stale(client, ['org', ORG, 'shop', 'inventory', 'default'])).toBe(true);
    expect(stale(client, ['org', OTHER_ORG, 'dashboard'])).toBe(true);
    expect(stale(client, ['shop', 'bill-counter', ORG])).toBe(true);
    expect(stale(client, ['shop', 'branches', ORG, 'config'])).toBe(false);
  });

  it.each([
    { name: 'a branch address reopens under the placeholder', pathname: '/shop/b/main/invoices', search: '?q=ravi', opened: '/shop/b/_/invoices?q=ravi' },
    { name: 'an older shop address becomes branch-scoped', pathname: '/shop', search: '', opened: '/shop/b/_/' },
    { name: 'a page outside the shop stays', pathname: '/dashboard', search: '', opened: null },
  ])('$name', ({ pathname, search, opened }) => {
    const navigate = vi.fn();
    switchActiveBranch('b-station', { config: shop(), queryClient: cacheWithAnswers(), pathname, search, navigate });
    if (opened) expect(navigate).toHaveBeenCalledWith(opened);
    else expect(navigate).not.toHaveBeenCalled();
  });

  it('stores "all" without a code and a branch without a code as "main"', () => {
    setActiveBranchCode('station');
    switchActiveBranch('all', { config: shop(), queryClient: cacheWithAnswers(), pathname: '/dashboard' });
    expect([getActiveBranchId(), getActiveBranchCode()]).toEqual(['all', null]);
    switchActiveBranch('b-bare', { config: shop(), queryClient: cacheWithAnswers(), pathname: '/dashboard' });
    expect([getActiveBranchId(), getActiveBranchCode()]).toEqual(['b-bare', 'main']);
  });

  it.each([
    { name: '"all" for a user restricted to a branch', id: 'all', config: shop({ lockedBranchId: 'b-main' }) },
    { name: '"all" for a user who may not view all', id: 'all', config: shop({ canViewAllBranches: false }) },
    { name: 'another branch than the assigned one', id: 'b-station', config: shop({ lockedBranchId: 'b-main' }) },
    { name: 'a branch the shop does not have', id: 'b-gone', config: shop() },
  ])('refuses $name and changes nothing', ({ id, config: given }) => {
    setActiveBranchId('b-main');
    setActiveBranchCode('main');
    const client = cacheWithAnswers();
    expect(switchActiveBranch(id, { config: given, queryClient: client, pathname: '/shop/b/_/counter' })).toBe(false);
    expect([getActiveBranchId(), getActiveBranchCode()]).toEqual(['b-main', 'main']);
    expect(heard).not.toHaveBeenCalled();
    expect(stale(client, ['org', ORG, 'shop', 'inventory', 'default'])).toBe(false);
  });
});

const OTHER_ENTRY: OrganizationListEntry = {
  id: OTHER_ORG,
  name: 'Verma Traders',
  role: 'PARTNER',
  businessType: 'WHOLESALE',
  shopSector: null,
  enableStaff: false,
  enabledModules: {},
  orgSettings: null,
  timezone: 'Asia/Kolkata',
  linkedStaff: null,
};

describe('switching organisation', () => {
  function signedInToTheShop(): QueryClient {
    useAuthStore.setState({ activeOrganizationId: ORG, activeOrganizationName: 'Sharma Stores', status: 'authenticated', sessionVerified: true });
    setActiveBranchId('b-station');
    setActiveBranchCode('station');
    storeDisplayCache({ defaultBranchId: 'b-station' });
    return cacheWithAnswers();
  }

  it('leaves nothing of the old organisation behind and opens the new one’s landing page', async () => {
    const client = signedInToTheShop();
    world.cloud.on(`POST ${ORGANIZATION_SWITCH_PATH}`, {
      data: {
        redirectTo: '/dashboard?welcome=1',
        organization: { ...OTHER_ENTRY, name: 'Verma Traders Pvt', enabledModules: { wholesale: true }, linkedStaff: { id: 's-9', name: 'Anil', access: { canBill: true } } },
      },
    });
    const navigate = vi.fn();
    await expect(switchOrganization(OTHER_ENTRY, { queryClient: client, returnTo: '/shop/b/_/counter', navigate })).resolves.toBe(true);

    expect(world.cloud.seen[0]).toMatchObject({ method: 'POST', body: { organizationId: OTHER_ORG, returnTo: '/shop/b/_/counter' } });
    expect(getActiveOrganizationId()).toBe(OTHER_ORG);
    expect([getActiveBranchId(), getActiveBranchCode()]).toEqual([null, null]);
    expect(localStorage.getItem('activeBranchId')).toBeNull();
    expect(localStorage.getItem(NATIVE_DISPLAY_CACHE_KEY)).toBeNull();
    expect(client.getQueryCache().findAll({ queryKey: ['org'] })).toHaveLength(0);
    expect(client.getQueryData(['shop', 'branches', ORG, 'config'])).toBeDefined();
    expect(useAuthStore.getState()).toMatchObject({
      activeOrganizationId: OTHER_ORG,
      activeOrganizationName: 'Verma Traders Pvt',
      activeBusinessType: 'WHOLESALE',
      role: 'PARTNER',
      enabledModules: { wholesale: true },
      linkedStaffId: 's-9',
    });
    expect(useAuthStore.getState().linkedStaffAccess.canBill).toBe(true);
    expect(navigate).toHaveBeenCalledWith('/dashboard?welcome=1');
  });

  it.each([
    { name: 'no landing page', redirectTo: undefined },
    { name: 'a landing page on another site', redirectTo: 'https://elsewhere.example/phish' },
    { name: 'a protocol-relative landing page', redirectTo: '//elsewhere.example' },
  ])('opens the dashboard for $name', async ({ redirectTo }) => {
    world.cloud.on(`POST ${ORGANIZATION_SWITCH_PATH}`, { data: { redirectTo, organization: OTHER_ENTRY } });
    const navigate = vi.fn();
    await switchOrganization(OTHER_ENTRY, { queryClient: signedInToTheShop(), returnTo: '/dashboard', navigate });
    expect(navigate).toHaveBeenCalledWith('/dashboard');
  });

  it('keeps the chosen entry when the answer names another organisation', async () => {
    world.cloud.on(`POST ${ORGANIZATION_SWITCH_PATH}`, { data: { organization: { ...OTHER_ENTRY, id: 'org-third', name: 'Third' } } });
    await switchOrganization(OTHER_ENTRY, { queryClient: signedInToTheShop(), returnTo: '/dashboard' });
    expect(useAuthStore.getState()).toMatchObject({ activeOrganizationId: OTHER_ORG, activeOrganizationName: 'Verma Traders' });
  });

  it.each([
    { name: 'a 403', reply: { status: 403, error: { code: 'FORBIDDEN', message: 'Not a member of this organization' } } },
    { name: 'a network failure', reply: 'network-error' as const },
  ])('after $name leaves everything as it was', async ({ reply }) => {
    const client = signedInToTheShop();
    world.cloud.on(`POST ${ORGANIZATION_SWITCH_PATH}`, reply);
    const navigate = vi.fn();
    await expect(switchOrganization(OTHER_ENTRY, { queryClient: client, returnTo: '/dashboard', navigate })).resolves.toBe(false);
    expect(getActiveOrganizationId()).toBe(ORG);
    expect([getActiveBranchId(), getActiveBranchCode()]).toEqual(['b-station', 'station']);
    expect(localStorage.getItem(NATIVE_DISPLAY_CACHE_KEY)).not.toBeNull();
    expect(client.getQueryData(['org', ORG, 'shop', 'inventory', 'default'])).toEqual(['rice']);
    expect(useAuthStore.getState().activeOrganizationName).toBe('Sharma Stores');
    expect(navigate).not.toHaveBeenCalled();
  });
});
