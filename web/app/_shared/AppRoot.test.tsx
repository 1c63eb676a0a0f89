import 'fake-indexeddb/auto';
import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { getLocalApi } from '@/foundation/api';
import { getLocalBranchRecords } from '@/foundation/branch';
import { runSessionHook } from '@/foundation/session/sessionHooks';
import { resolveEnabledModules } from '@/foundation/org/moduleRules';
import { useAuthStore, type AuthStore } from '@/foundation/session/authStore';
import { freshSessionWorld, leaveSessionWorld, ok, type SessionWorld } from '@/foundation/session/session.testkit';
import { getLocalWriters, localFirstApi, refusingWriters } from '@/local-first/api';
import { getLocalDb } from '@/local-first/db';
import { markDesktopOfflinePrepared } from '@/local-first/storage/offlinePrepared';
import {
  createSyncEngine,
  INITIAL_SYNC_STATE,
  resetSyncHubFlags,
  setSyncEngine,
  setSyncHubShellDetection,
  useSyncStore,
} from '@/local-first/sync';
import { AppRoot } from './AppRoot';

let pathname = '/dashboard';
vi.mock('next/navigation', () => ({
  usePathname: () => pathname,
  useRouter: () => ({ push: vi.fn(), replace: vi.fn(), refresh: vi.fn(), prefetch: vi.fn() }),
  useSearchParams: () => new URLSearchParams(),
}));

const ORG = 'org-shop';

describe('the engine at start', () => {
  it('hands the API client to the device, stores its writes there and rebuilds branches from its records', async () => {
    expect(getLocalApi()).toBe(localFirstApi);
    expect(getLocalWriters()).not.toBe(refusingWriters);
    await getLocalDb().putAll('sales', [
      { id: 's1', orgId: ORG, data: { id: 's1', branchId: 'b-main' } },
      { id: 's2', orgId: 'org-other', data: { id: 's2', branchId: 'b-far' } },
    ]);
    expect(await getLocalBranchRecords().readRecords('sales', ORG)).toEqual([{ id: 's1', branchId: 'b-main' }]);
  });

  it("lets the session's warm-up download the catalogue that prepares the PC", async () => {
    const engine = createSyncEngine();
    const pull = vi.spyOn(engine, 'pullFullCatalog').mockResolvedValue(undefined as never);
    setSyncEngine(engine);
    try {
      runSessionHook('warmCatalogue', ORG);
      await vi.waitFor(() => expect(pull).toHaveBeenCalledWith(ORG));
    } finally {
      setSyncEngine(null);
    }
  });
});

describe('the signed-in frame around the pages', () => {
  let world: SessionWorld;

  // The frame is a chunk of its own that the root loads for signed-in pages; loading it here once
  // keeps each case's wait to the frame's rendering, not to the test runner building its modules.
  beforeAll(async () => {
    await import('./SignedInFrame');
  }, 60_000);

  beforeEach(() => {
    world = freshSessionWorld({ inShell: false });
    world.cloud
      .on('GET /api/v1/notifications/unread-count', ok({ count: 0 }))
      .on('GET /api/v1/notifications', ok([]))
      .on('GET /api/v1/organizations/list', ok({ activeOrganizationId: ORG, organizations: [] }));
    // The sync chip and banners belong to the device that synchronises the shop.
    setSyncHubShellDetection(() => true);
    useSyncStore.setState(INITIAL_SYNC_STATE);
    useAuthStore.setState(signedInOwner());
  });

  function signedInOwner(): Partial<AuthStore> {
    return {
      user: { id: 'u1', name: 'Rajesh Sharma', email: 'owner@example.test', phone: null, isPlatformAdmin: false, organizationMembers: [] },
      activeOrganizationId: ORG,
      activeOrganizationName: 'Sharma Stores',
      activeBusinessType: 'SHOPKEEPER',
      activeShopSector: 'GROCERY',
      enabledModules: resolveEnabledModules({ businessType: 'SHOPKEEPER', shopSector: 'GROCERY' }),
      role: 'OWNER',
      status: 'authenticated',
      initialized: true,
      sessionVerified: true,
    };
  }

  afterEach(() => {
    setSyncHubShellDetection(null);
    resetSyncHubFlags();
    leaveSessionWorld();
  });

  function show(address: string) {
    pathname = address;
    return render(
      <AppRoot>
        <p>page body</p>
      </AppRoot>,
    );
  }

  // The first frame loads the whole workspace, which takes a while on a busy machine.
  it('lays a signed-in page out with the navigation, the sync chip and the banners', { timeout: 60_000 }, async () => {
    show('/dashboard/');
    expect(await screen.findByText('page body')).toBeTruthy();
    expect(screen.getByTestId('app-layout').contains(screen.getByText('page body'))).toBe(true);
    expect(screen.getByRole('complementary', { name: 'Main navigation' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Synced' })).toBeTruthy();

    act(() => useSyncStore.setState({ connection: 'offline', pending: 2, stockConflict: true }));
    expect(screen.getByRole('button', { name: 'Offline' })).toBeTruthy();
    expect(screen.getByText(/^No internet — bills, returns and stock still work on this device\. 2 change/)).toBeTruthy();
    expect(screen.getByRole('alert').textContent).toContain('Stock on this PC does not match the cloud');
  });

  it('inside the shell invites an unprepared PC, once, to prepare for offline billing', async () => {
    leaveSessionWorld();
    world = freshSessionWorld({ inShell: true });
    world.shell!.store({ accessToken: 'a', refreshToken: 'r', accessExpiresIn: 900, accessExpiresAt: Date.now() + 600_000 });
    useAuthStore.setState(signedInOwner());
    show('/dashboard/');
    const invitation = /^Prepare this PC for offline billing in/;
    expect(await screen.findAllByText(invitation)).toHaveLength(1);
    act(() => markDesktopOfflinePrepared(ORG));
    expect(screen.queryByText(invitation)).toBeNull();
  });

  it.each(['/login/', '/', '/onboarding', '/invite/k3Jz9_QmW-0aXvB7'])('shows %s on its own, without the frame', (address) => {
    act(() => useSyncStore.setState({ connection: 'offline', pending: 2 }));
    show(address);
    expect(screen.getByText('page body')).toBeTruthy();
    expect(screen.queryByTestId('app-layout')).toBeNull();
    expect(screen.queryByTestId('workspace-skeleton')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Offline' })).toBeNull();
    expect(screen.queryByText(/^No internet/)).toBeNull();
  });
});
