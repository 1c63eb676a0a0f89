import '../ui/domShims.testkit';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getActiveBranchCode, getActiveBranchId, setActiveBranchId } from '../api/activeBranch';
import { UnsavedChangesProvider, useRegisterUnsavedForm, useUnsavedChanges } from '../layout/unsavedChanges';
import { useAuthStore } from '../session/authStore';
import { BRANCH_CHANGED_EVENT } from '../shell/useShopPath';
import { branch, config, freshBranchWorld, leaveBranchWorld, ORG, OTHER_ORG, type BranchWorld } from './branch.testkit';
import { writeShopBranchConfigCache } from './branchConfigCache';
import { BranchSwitcher } from './BranchSwitcher';
import { SHOP_BRANCH_CONFIG_PATH } from './fetchShopBranchConfig';
import { OrganizationSwitcher } from './OrganizationSwitcher';
import { ShopAreaFrame } from './ShopAreaFrame';
import { ShopBranchFrame } from './ShopBranchFrame';
import type { ShopBranchConfig } from './shopBranchConfig';
import { ORGANIZATION_SWITCH_PATH } from './switchOrganization';
import { ORGANIZATION_LIST_PATH } from './useOrganizationList';

const navigation = vi.hoisted(() => ({ pathname: '/shop/b/_/inventory', push: vi.fn(), replace: vi.fn() }));
vi.mock('next/navigation', () => ({
  usePathname: () => navigation.pathname,
  useRouter: () => ({ push: navigation.push, replace: navigation.replace }),
}));

let world: BranchWorld;
let heard: ReturnType<typeof vi.fn>;

beforeEach(() => {
  world = freshBranchWorld({ inShell: false });
  navigation.pathname = '/shop/b/_/inventory';
  navigation.push.mockReset();
  navigation.replace.mockReset();
  heard = vi.fn();
  window.addEventListener(BRANCH_CHANGED_EVENT, heard);
  useAuthStore.setState({
    activeOrganizationId: ORG,
    activeOrganizationName: 'Sharma Stores',
    activeBusinessType: 'SHOPKEEPER',
    role: 'OWNER',
    status: 'authenticated',
    sessionVerified: true,
  });
});

afterEach(() => {
  window.removeEventListener(BRANCH_CHANGED_EVENT, heard);
  leaveBranchWorld();
});

function renderWithQueries(ui: ReactNode) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(<QueryClientProvider client={client}>{ui}</QueryClientProvider>);
}

const MAIN = branch('b-main', 'MAIN', { name: 'Main Bazaar', isDefault: true });
const STATION = branch('b-station', 'station', { name: '' });
const shop = (extra: Partial<ShopBranchConfig> = {}) => config([MAIN, STATION], extra);
const serve = (answer: ShopBranchConfig) => world.cloud.on(`GET ${SHOP_BRANCH_CONFIG_PATH}`, { data: answer });
const off = { enabled: false, preset: 'independent', customers: 'ISOLATED', inventory: 'ISOLATED', udhaar: 'ISOLATED' } as const;

describe('BranchSwitcher', () => {
  it.each([
    { name: 'multi-store is off', answer: shop({ settings: off }), active: 'b-main' },
    { name: 'the shop has one branch', answer: config([MAIN]), active: 'b-main' },
  ])('is not shown when $name, yet settles the active branch', async ({ answer, active }) => {
    serve(answer);
    const { container } = renderWithQueries(<BranchSwitcher />);
    await waitFor(() => expect(getActiveBranchId()).toBe(active));
    expect(container.innerHTML).toBe('');
  });

  it('offers every branch under "All branches" and switches on the inventory page without leaving it', async () => {
    serve(shop());
    renderWithQueries(<BranchSwitcher />);
    const button = await screen.findByRole('button', { name: 'All branches' });
    expect(getActiveBranchId()).toBe('all');
    fireEvent.click(button);
    const options = screen.getAllByRole('option');
    expect(options.map((o) => o.textContent)).toEqual(['All branches', 'Main BazaarMAIN', 'stationstation']);

    await act(async () => fireEvent.click(screen.getByRole('button', { name: /Main Bazaar/ })));
    expect([getActiveBranchId(), getActiveBranchCode()]).toEqual(['b-main', 'main']);
    expect(navigation.push).not.toHaveBeenCalled();
    expect((heard.mock.calls.at(-1)![0] as CustomEvent).detail).toEqual({ branchId: 'b-main' });
    expect(screen.getByRole('button', { name: 'Main Bazaar' })).toBeTruthy();
  });

  it('never offers "All branches" to a cashier held to a branch', async () => {
    setActiveBranchId('all');
    serve(shop({ lockedBranchId: 'b-station', canViewAllBranches: false }));
    renderWithQueries(<BranchSwitcher />);
    fireEvent.click(await screen.findByRole('button', { name: 'station' }));
    expect(getActiveBranchId()).toBe('b-station');
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual(['Main BazaarMAIN', 'stationstation']);
  });
});

describe('ShopBranchFrame', () => {
  const page = <p>Inventory page</p>;

  it('works offline on the saved configuration and says so', async () => {
    world.setOnline(false);
    writeShopBranchConfigCache(ORG, shop());
    setActiveBranchId('b-station');
    renderWithQueries(<ShopBranchFrame>{page}</ShopBranchFrame>);
    expect(screen.getByRole('status').textContent).toBe('Loading branch...');
    await screen.findByText('Inventory page');
    expect(
      screen.getByText('Offline — saved branch settings are in use. Bills and stock work on this device; cloud sync when you are back online.'),
    ).toBeTruthy();
    expect(getActiveBranchId()).toBe('b-station');
    expect(heard).not.toHaveBeenCalled();
  });

  it('makes the branch of the address active before the page shows, and tells the pages', async () => {
    navigation.pathname = '/shop/b/STATION/counter';
    setActiveBranchId('b-main');
    serve(shop());
    renderWithQueries(<ShopBranchFrame>{page}</ShopBranchFrame>);
    await screen.findByText('Inventory page');
    expect([getActiveBranchId(), getActiveBranchCode()]).toEqual(['b-station', 'station']);
    expect((heard.mock.calls[0]![0] as CustomEvent).detail).toEqual({ branchId: 'b-station' });
    expect(screen.queryByText(/Offline/)).toBeNull();
  });

  it('opens "all" for a cashier as their own branch', async () => {
    navigation.pathname = '/shop/b/all/invoices';
    serve(shop({ lockedBranchId: 'b-station', canViewAllBranches: false }));
    renderWithQueries(<ShopBranchFrame>{page}</ShopBranchFrame>);
    await screen.findByText('Inventory page');
    expect(getActiveBranchId()).toBe('b-station');
  });

  it.each([
    { name: 'another branch than the assigned one', pathname: '/shop/b/main/counter', answer: shop({ lockedBranchId: 'b-station' }), text: 'You are assigned to a different branch.' },
    { name: '"all" for a user who may not view all', pathname: '/shop/b/all/counter', answer: shop({ canViewAllBranches: false }), text: 'All branches view is not allowed.' },
  ])('refuses $name and returns to the dashboard', async ({ pathname, answer, text }) => {
    navigation.pathname = pathname;
    setActiveBranchId('b-station');
    serve(answer);
    renderWithQueries(<ShopBranchFrame>{page}</ShopBranchFrame>);
    expect((await screen.findByRole('alert')).textContent).toBe(text);
    expect(navigation.replace).toHaveBeenCalledWith('/dashboard');
    expect(screen.queryByText('Inventory page')).toBeNull();
    expect(getActiveBranchId()).toBe('b-station');
  });

  it('sends an unknown branch code to the same page in the branch worked in', async () => {
    navigation.pathname = '/shop/b/airport/counter';
    serve(shop());
    renderWithQueries(<ShopBranchFrame>{page}</ShopBranchFrame>);
    await waitFor(() => expect(navigation.replace).toHaveBeenCalledWith('/shop/b/_/counter'));
    expect(screen.getByRole('status').textContent).toBe('Redirecting...');
  });

  it('explains a configuration without branches', async () => {
    world.setOnline(false);
    renderWithQueries(<ShopBranchFrame>{page}</ShopBranchFrame>);
    expect((await screen.findByRole('alert')).textContent).toBe(
      'Could not load branch configuration. Connect online once to sync branches, or open Settings → Storage to repair the local catalog.',
    );
  });
});

describe('ShopAreaFrame', () => {
  const page = <p>Shop page</p>;

  it.each([
    { name: 'no business type yet', businessType: null, status: 'Loading...', replaced: null },
    { name: 'a business that is no shop', businessType: 'CONTRACTOR', status: 'Redirecting...', replaced: '/dashboard' },
  ])('holds the page for $name', async ({ businessType, status, replaced }) => {
    useAuthStore.setState({ activeBusinessType: businessType });
    renderWithQueries(<ShopAreaFrame>{page}</ShopAreaFrame>);
    expect(screen.getByRole('status').textContent).toBe(status);
    if (replaced) await waitFor(() => expect(navigation.replace).toHaveBeenCalledWith(replaced));
    expect(screen.queryByText('Shop page')).toBeNull();
  });

  it('moves an older shop address under the active branch, keeping its query', async () => {
    navigation.pathname = '/shop/inventory';
    window.history.replaceState(null, '', '/shop/inventory?tab=low');
    writeShopBranchConfigCache(ORG, shop());
    setActiveBranchId('b-station');
    renderWithQueries(<ShopAreaFrame>{page}</ShopAreaFrame>);
    expect(screen.getByRole('status').textContent).toBe('Loading shop...');
    await waitFor(() => expect(navigation.replace).toHaveBeenCalledWith('/shop/b/_/inventory?tab=low'));
    expect(getActiveBranchCode()).toBe('station');
    window.history.replaceState(null, '', '/');
  });

  it('shows an older address as it is when no branch is known', async () => {
    navigation.pathname = '/shop/inventory';
    world.setOnline(false);
    renderWithQueries(<ShopAreaFrame>{page}</ShopAreaFrame>);
    await screen.findByText('Shop page');
    expect(navigation.replace).not.toHaveBeenCalled();
  });

  it('shows a wholesale organisation’s branch pages at once', () => {
    useAuthStore.setState({ activeBusinessType: 'WHOLESALE' });
    renderWithQueries(<ShopAreaFrame>{page}</ShopAreaFrame>);
    expect(screen.getByText('Shop page')).toBeTruthy();
  });
});

describe('OrganizationSwitcher', () => {
  const entry = (id: string, name: string, businessType: string, role: string) => ({ id, name, businessType, role, linkedStaff: null });

  it('lists the organisations from the cloud and switches with the page covered', async () => {
    navigation.pathname = '/dashboard';
    world.cloud
      .on(`GET ${ORGANIZATION_LIST_PATH}`, {
        data: { activeOrganizationId: ORG, organizations: [entry(ORG, 'Sharma Stores', 'SHOPKEEPER', 'OWNER'), entry(OTHER_ORG, 'Verma Traders', 'WHOLESALE', 'PARTNER')] },
      })
      .on(`POST ${ORGANIZATION_SWITCH_PATH}`, { data: { redirectTo: '/dashboard', organization: entry(OTHER_ORG, 'Verma Traders', 'WHOLESALE', 'PARTNER') } });
    renderWithQueries(<OrganizationSwitcher />);
    await waitFor(() => expect(world.cloud.seen.map((r) => r.path)).toContain(ORGANIZATION_LIST_PATH));
    fireEvent.click(screen.getByRole('button', { name: 'Sharma Stores' }));
    expect(await screen.findByText('Organizations (2/3)')).toBeTruthy();
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual([
      'Sharma StoresRetail Store Management · OWNER',
      'Verma TradersWholesale / Manufacturing · PARTNER',
    ]);
    expect(screen.getByRole('button', { name: 'New Organization' })).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: /Verma Traders/ }));
    expect(screen.getByText('Switching organization…')).toBeTruthy();
    await waitFor(() => expect(navigation.push).toHaveBeenCalledWith('/dashboard'));
    expect(useAuthStore.getState().activeOrganizationId).toBe(OTHER_ORG);
    await waitFor(() => expect(screen.queryByText('Switching organization…')).toBeNull());
  });

  it('holds the switch while the page has unsaved changes, until they are discarded', async () => {
    navigation.pathname = '/settings/profile';
    world.cloud
      .on(`GET ${ORGANIZATION_LIST_PATH}`, {
        data: { activeOrganizationId: ORG, organizations: [entry(ORG, 'Sharma Stores', 'SHOPKEEPER', 'OWNER'), entry(OTHER_ORG, 'Verma Traders', 'WHOLESALE', 'PARTNER')] },
      })
      .on(`POST ${ORGANIZATION_SWITCH_PATH}`, { data: { organization: entry(OTHER_ORG, 'Verma Traders', 'WHOLESALE', 'PARTNER') } });
    function DirtyForm() {
      useRegisterUnsavedForm({ isDirty: true, save: () => true, discard: () => undefined });
      const guard = useUnsavedChanges();
      return guard?.held ? <button onClick={() => guard.discard()}>Discard</button> : null;
    }
    renderWithQueries(
      <UnsavedChangesProvider>
        <DirtyForm />
        <OrganizationSwitcher />
      </UnsavedChangesProvider>,
    );
    await waitFor(() => expect(world.cloud.seen.map((r) => r.path)).toContain(ORGANIZATION_LIST_PATH));
    fireEvent.click(screen.getByRole('button', { name: 'Sharma Stores' }));
    fireEvent.click(await screen.findByRole('button', { name: /Verma Traders/ }));
    const discard = await screen.findByRole('button', { name: 'Discard' });
    expect(world.cloud.seen.filter((r) => r.method === 'POST')).toHaveLength(0);

    fireEvent.click(discard);
    await waitFor(() => expect(useAuthStore.getState().activeOrganizationId).toBe(OTHER_ORG));
  });

  it('does not switch while the session is not verified', async () => {
    useAuthStore.setState({
      sessionVerified: false,
      user: {
        id: 'u-1',
        name: 'Rajesh',
        email: null,
        phone: null,
        isPlatformAdmin: false,
        organizationMembers: [
          { organizationId: ORG, role: 'OWNER', organization: { name: 'Sharma Stores', businessType: 'SHOPKEEPER' } },
          { organizationId: OTHER_ORG, role: 'PARTNER', organization: { name: 'Verma Traders', businessType: 'WHOLESALE' } },
        ],
      },
    });
    world.cloud.on(`GET ${ORGANIZATION_LIST_PATH}`, 'network-error');
    renderWithQueries(<OrganizationSwitcher />);
    fireEvent.click(screen.getByRole('button', { name: 'Sharma Stores' }));
    const other = await screen.findByRole('button', { name: /Verma Traders/ });
    expect((other as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(other);
    expect(world.cloud.seen.filter((r) => r.method === 'POST')).toHaveLength(0);
  });
});
