// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getActiveBranchId, setActiveBranchId } from '../api/activeBranch';
import { getActiveOrganizationId, setActiveOrganizationId } from '../api/activeOrganization';
import { fakeLocalApi } from '../api/fakeCloud.testkit';
import { setLocalApi } from '../api/localApiPort';
import { useAuthStore } from './authStore';
import { isAuthBootstrapInFlight, LOAD_SESSION_ERROR_TEXT, OFFLINE_SESSION_ERROR_TEXT } from './bootstrap';
import { readNativeDisplayCache, writeNativeDisplayCache } from './displayCache';
import { beginNativeAuthHandoff, isNativeAuthHandoffPending } from './handoffFlags';
import { issueOfflineSessionTicket, readOfflineSessionTicket } from './offlineTicket';
import {
  displayCacheFixture,
  freshSessionWorld,
  leaveSessionWorld,
  listAnswer,
  meAnswer,
  ok,
  OTHER_ORG,
  refused,
  settle,
  SHOP_ORG,
  tokenRecord,
  type SessionWorld,
} from './session.testkit';
import { setSessionHooks } from './sessionHooks';
import { isNativeAppSessionReady, requiresVerifiedSession } from './sessionReadiness';

const NOW = new Date('2025-03-01T09:00:00Z').getTime();
const ME = 'GET /api/v1/auth/me';
const LIST = 'GET /api/v1/organizations/list';

let world: SessionWorld;
const bootstrap = () => settle(useAuthStore.getState().bootstrap());
const state = () => useAuthStore.getState();

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
  world = freshSessionWorld();
});
afterEach(() => leaveSessionWorld());

describe('a verified start', () => {
  it('signs the store in with the organisation and remembers it for offline starts', async () => {
    world.shell!.store(tokenRecord(600_000));
    world.cloud.on(ME, ok(meAnswer())).on(LIST, ok(listAnswer()));
    const hooks = { clearSyncSessionBlock: vi.fn(), applyLocalFirstChoice: vi.fn() };
    setSessionHooks(hooks);
    beginNativeAuthHandoff();

    await bootstrap();

    expect(state()).toMatchObject({
      status: 'authenticated',
      sessionVerified: true,
      initialized: true,
      error: null,
      activeOrganizationId: SHOP_ORG,
      activeOrganizationName: 'Sharma Stores',
      activeBusinessType: 'SHOPKEEPER',
      activeShopSector: 'GROCERY',
      enableStaff: true,
      enabledModules: { shop_sales: true },
      activeOrgSettings: { shop: { billPrefix: 'SS' } },
      role: 'OWNER',
    });
    expect(getActiveOrganizationId()).toBe(SHOP_ORG);
    expect(readOfflineSessionTicket()).toMatchObject({ userId: 'user-1', expiresAt: new Date(NOW + 30 * 86_400_000).toISOString() });
    expect(readNativeDisplayCache()).toMatchObject({ userName: 'Rajesh Sharma', activeOrganizationId: SHOP_ORG });
    expect(hooks.clearSyncSessionBlock).toHaveBeenCalledOnce();
    expect(hooks.applyLocalFirstChoice).toHaveBeenCalledWith(SHOP_ORG, { shop: { billPrefix: 'SS' } });
    expect(isNativeAuthHandoffPending()).toBe(false);
    expect(world.cloud.seen(ME)[0]!.headers.authorization).toBe('Bearer access-old');
  });

  it.each([
    ['the stored organisation when the user belongs to it', OTHER_ORG, SHOP_ORG, OTHER_ORG],
    ['the server’s choice over a stored organisation the user left', 'org-gone', OTHER_ORG, OTHER_ORG],
    ['the first membership when the server’s choice is no membership', null, 'org-gone', SHOP_ORG],
  ])('chooses %s', async (_name, stored, serverChoice, expected) => {
    setActiveOrganizationId(stored);
    world.cloud.on(ME, ok(meAnswer())).on(LIST, ok(listAnswer(serverChoice)));
    await bootstrap();
    expect(state().activeOrganizationId).toBe(expected);
    expect(getActiveOrganizationId()).toBe(expected);
  });

  it('warms the local store up 2 s after the organisation became active, at the idle moment', async () => {
    setLocalApi(fakeLocalApi({ keepsLocalStore: () => true }));
    const warm = { seedOfflineBranchConfig: vi.fn(), readBooksStatus: vi.fn(), warmCatalogue: vi.fn(async () => { throw new Error('offline'); }) };
    setSessionHooks(warm);
    world.cloud.on(ME, ok(meAnswer())).on(LIST, ok(listAnswer()));
    await useAuthStore.getState().bootstrap();
    // No idle callback in this page: the flat 8 s after the 2 s.
    await vi.advanceTimersByTimeAsync(9_900);
    expect(warm.readBooksStatus).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(100);
    expect(warm.seedOfflineBranchConfig).toHaveBeenCalledWith(SHOP_ORG);
    expect(warm.readBooksStatus).toHaveBeenCalledWith(SHOP_ORG);
    expect(warm.warmCatalogue).toHaveBeenCalledWith(SHOP_ORG);
  });

  it('makes one request for two concurrent calls', async () => {
    world.cloud.on(ME, ok(meAnswer())).on(LIST, ok(listAnswer()));
    const first = useAuthStore.getState().bootstrap();
    const second = useAuthStore.getState().bootstrap();
    expect(isAuthBootstrapInFlight()).toBe(true);
    await settle(Promise.all([first, second]));
    expect(world.cloud.seen(ME)).toHaveLength(1);
    expect(isAuthBootstrapInFlight()).toBe(false);
  });
});

describe('the organisation list failing', () => {
  it('tries three times, 400 ms then 800 ms apart, then works from the memberships when a token is stored', async () => {
    world.shell!.store(tokenRecord(600_000));
    world.cloud.on(ME, ok(meAnswer())).on(LIST, refused(503, 'SERVICE_UNAVAILABLE'));
    await bootstrap();
    const times = world.cloud.seen(LIST).map((r) => r.at);
    expect(times).toHaveLength(3);
    expect([times[1]! - times[0]!, times[2]! - times[1]!]).toEqual([400, 800]);
    expect(state()).toMatchObject({ status: 'authenticated', activeOrganizationId: SHOP_ORG, activeOrganizationName: 'Sharma Stores', role: 'OWNER' });
  });

  it('ends in an error with the last failure when no token is stored', async () => {
    FakeTokenShellGone();
    world.cloud.on(ME, ok(meAnswer())).sequence(LIST, [
      refused(503, 'SERVICE_UNAVAILABLE', 'first'),
      refused(503, 'SERVICE_UNAVAILABLE', 'second'),
      refused(500, 'INTERNAL', 'The list is unavailable'),
    ]);
    await bootstrap();
    expect(state()).toMatchObject({ status: 'error', error: 'The list is unavailable', initialized: true, sessionVerified: false });
  });
});

function FakeTokenShellGone() {
  delete (window as unknown as Record<string, unknown>).__KALVENDRIX__;
}

describe('a refused session', () => {
  it('ends the session when a token was held: token file, ticket, cache and organisation go', async () => {
    world.shell!.store(tokenRecord(600_000));
    issueOfflineSessionTicket('user-1');
    writeNativeDisplayCache(displayCacheFixture());
    setActiveOrganizationId(SHOP_ORG);
    world.cloud.on(ME, refused(401, 'UNAUTHORIZED'));
    await bootstrap();
    expect(state()).toMatchObject({ status: 'unauthenticated', initialized: true, user: null, activeOrganizationId: null });
    expect(world.shell!.file).toBeNull();
    expect(readOfflineSessionTicket()).toBeNull();
    expect(readNativeDisplayCache()).toBeNull();
    expect(getActiveOrganizationId()).toBeNull();
  });

  it('also ends a stale browser cookie session without leaving the page', async () => {
    FakeTokenShellGone();
    world.cloud.on(ME, refused(401, 'SESSION_STALE')).on('POST /api/auth/signout', ok({ ok: true }));
    await bootstrap();
    expect(state().status).toBe('unauthenticated');
    expect(world.cloud.seen('POST /api/auth/signout')).toHaveLength(1);
  });

  it('inside the shell without a token keeps the cached session the ticket allows', async () => {
    issueOfflineSessionTicket('user-1');
    writeNativeDisplayCache(displayCacheFixture());
    world.cloud.on(ME, refused(401, 'UNAUTHORIZED'));
    await bootstrap();
    expect(state()).toMatchObject({ status: 'authenticated', activeOrganizationId: SHOP_ORG, sessionVerified: false });
    expect(readOfflineSessionTicket()).not.toBeNull();
    expect(readNativeDisplayCache()).not.toBeNull();
  });
});

describe('an offline start inside the shell', () => {
  it('opens the last organisation from the cache, unverified, and verifies it when the network returns', async () => {
    world.shell!.store(tokenRecord(600_000));
    issueOfflineSessionTicket('user-1');
    writeNativeDisplayCache(displayCacheFixture());
    setActiveBranchId(null);
    world.setOnline(false);
    world.cloud.on(ME, async () => {
      await new Promise((resolve) => setTimeout(resolve, 1_000));
      return 'network-error' as const;
    });

    const running = useAuthStore.getState().bootstrap();
    // The last organisation shows before any answer.
    await vi.advanceTimersByTimeAsync(0);
    expect(state()).toMatchObject({ activeOrganizationName: 'Sharma Stores', status: 'loading' });
    expect(isNativeAppSessionReady()).toBe(true);
    await settle(running);

    expect(state()).toMatchObject({
      status: 'authenticated',
      activeOrganizationId: SHOP_ORG,
      sessionVerified: false,
      error: OFFLINE_SESSION_ERROR_TEXT,
    });
    expect(getActiveOrganizationId()).toBe(SHOP_ORG);
    expect(getActiveBranchId()).toBe('branch-main');
    expect(isNativeAppSessionReady()).toBe(true);
    expect(requiresVerifiedSession()).toBe(false);

    world.setOnline(true);
    expect(requiresVerifiedSession()).toBe(true);
    world.cloud.on(ME, ok(meAnswer())).on(LIST, ok(listAnswer()));
    window.dispatchEvent(new Event('online'));
    await settle(new Promise<void>((resolve) => {
      const stop = useAuthStore.subscribe((s) => s.sessionVerified && (stop(), resolve()));
    }));
    expect(state()).toMatchObject({ sessionVerified: true, error: null, user: expect.objectContaining({ id: 'user-1' }) });
  });

  it('without a ticket and with a stored token shows the error to reconnect', async () => {
    world.shell!.store(tokenRecord(600_000));
    writeNativeDisplayCache(displayCacheFixture());
    world.cloud.on(ME, 'network-error');
    await bootstrap();
    expect(state()).toMatchObject({ status: 'error', error: 'Could not refresh your session. Check your connection and try again.' });
  });

  it('without a ticket or token forgets the cache and signs out', async () => {
    writeNativeDisplayCache(displayCacheFixture());
    world.cloud.on(ME, 'network-error');
    await bootstrap();
    expect(state()).toMatchObject({ status: 'unauthenticated', initialized: true });
    expect(readNativeDisplayCache()).toBeNull();
  });

  it('with nothing cached is an error with the load sentence', async () => {
    world.cloud.on(ME, 'network-error');
    await bootstrap();
    expect(state()).toMatchObject({ status: 'error', error: LOAD_SESSION_ERROR_TEXT, initialized: true });
  });
});

it('a sign-out while the cloud answers is not undone by the answer', async () => {
  world.shell!.store(tokenRecord(600_000));
  world.cloud.on(ME, async () => {
    await new Promise((resolve) => setTimeout(resolve, 500));
    return ok(meAnswer());
  }).on(LIST, ok(listAnswer()));
  const running = useAuthStore.getState().bootstrap();
  await vi.advanceTimersByTimeAsync(100);
  await useAuthStore.getState().logout();
  await settle(running);
  expect(state()).toMatchObject({ status: 'unauthenticated', user: null });
  expect(getActiveOrganizationId()).toBeNull();
});
