// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getActiveBranchId, setActiveBranchId } from '../api/activeBranch';
import { getActiveOrganizationId, setActiveOrganizationId } from '../api/activeOrganization';
import { apiFetch } from '../api/apiFetch';
import { getQueryClient } from '../api/getQueryClient';
import { readDevModeUnlock, storeDevModeUnlock } from '../api/retailUnlock';
import { useAuthStore } from './authStore';
import { readNativeDisplayCache, writeNativeDisplayCache } from './displayCache';
import { beginNativeAuthHandoff, isNativeAuthHandoffPending } from './handoffFlags';
import { logoutUser } from './logoutUser';
import { issueOfflineSessionTicket, readOfflineSessionTicket } from './offlineTicket';
import {
  displayCacheFixture,
  freshSessionWorld,
  leaveSessionWorld,
  listAnswer,
  meAnswer,
  ok,
  refused,
  settle,
  tokenRecord,
  type SessionWorld,
} from './session.testkit';
import { establishNativeAuthSessionAfterTokens, waitForSession } from './sessionChecks';
import { setSessionHooks } from './sessionHooks';
import { isNativeAppSessionReady, refreshSessionIfNeededForSync, SESSION_RECHECK_MIN_GAP_MS } from './sessionReadiness';
import { startWebSessionRecheck, useWebSessionStore, WEB_SESSION_RECHECK_MS } from './webSessionClient';

const NOW = new Date('2025-03-01T09:00:00Z').getTime();
const ME = 'GET /api/v1/auth/me';
let world: SessionWorld;
const state = () => useAuthStore.getState();

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
  world = freshSessionWorld();
});
afterEach(() => leaveSessionWorld());

describe('session checks', () => {
  it('probes the given number of times, the gap apart, and renews the ticket on success', async () => {
    world.cloud.sequence(ME, [refused(401, 'UNAUTHORIZED'), 'network-error', ok(meAnswer())]);
    expect(await settle(waitForSession(3, 100))).toBe(true);
    const [a, b, c] = world.cloud.seen(ME).map((r) => r.at);
    // The second probe's network failure is sent again by the client itself 800 ms later.
    expect([b! - a!, c! - b!]).toEqual([100, 800]);
    expect(readOfflineSessionTicket()?.userId).toBe('user-1');
  });

  it('gives up after its tries', async () => {
    world.cloud.on(ME, refused(401, 'UNAUTHORIZED'));
    expect(await settle(waitForSession(4, 100))).toBe(false);
    expect(world.cloud.seen(ME)).toHaveLength(4);
  });

  it('starts the session from saved tokens once the cloud sees them', async () => {
    world.shell!.store(tokenRecord(600_000));
    world.cloud.on(ME, ok(meAnswer())).on('GET /api/v1/organizations/list', ok(listAnswer()));
    useAuthStore.getState().markAuthenticating();
    expect(await settle(establishNativeAuthSessionAfterTokens())).toBe(true);
    expect(state()).toMatchObject({ status: 'authenticated', sessionVerified: true });
  });

  it('fails when the cloud never confirms the saved tokens', async () => {
    world.shell!.store(tokenRecord(600_000));
    world.cloud.on(ME, refused(401, 'UNAUTHORIZED'));
    expect(await settle(establishNativeAuthSessionAfterTokens())).toBe(false);
    // Twenty probes, and no start-up was tried on a session the cloud does not know.
    expect(world.cloud.seen(ME)).toHaveLength(20);
  });
});

describe('store actions', () => {
  it('ends an attempt only while signing in or loading', () => {
    useAuthStore.setState({ status: 'authenticated' });
    useAuthStore.getState().failAuthenticating('nope');
    useAuthStore.getState().cancelAuthenticating();
    expect(state().status).toBe('authenticated');
    useAuthStore.getState().markAuthenticating();
    useAuthStore.getState().failAuthenticating('Invalid authenticator code');
    expect(state()).toMatchObject({ status: 'unauthenticated', error: 'Invalid authenticator code' });
  });

  it('keeps the display cache in step with the user’s name and the shop settings', async () => {
    world.shell!.store(tokenRecord(600_000));
    world.cloud.on(ME, ok(meAnswer())).on('GET /api/v1/organizations/list', ok(listAnswer()));
    await settle(useAuthStore.getState().bootstrap());
    useAuthStore.getState().updateUser({ name: 'Rajesh K. Sharma' });
    useAuthStore.getState().mergeActiveOrgShopSettings({ receiptFooter: 'Thank you' });
    expect(state().activeOrgSettings).toEqual({ shop: { billPrefix: 'SS', receiptFooter: 'Thank you' } });
    expect(readNativeDisplayCache()).toMatchObject({
      userName: 'Rajesh K. Sharma',
      activeOrgSettings: { shop: { billPrefix: 'SS', receiptFooter: 'Thank you' } },
    });
  });
});

describe('readiness and re-verification', () => {
  it.each([
    ['an uninitialised store with a usable ticket', { initialized: false, status: 'idle', sessionVerified: false, bootstrapInFlight: false }, true, true],
    ['an uninitialised store without one', { initialized: false, status: 'idle', sessionVerified: false, bootstrapInFlight: false }, false, false],
    ['a verified store', { initialized: true, status: 'authenticated', sessionVerified: true, bootstrapInFlight: false }, false, true],
    ['a cached store on its ticket', { initialized: true, status: 'authenticated', sessionVerified: false, bootstrapInFlight: false }, true, true],
    ['a failed store without a ticket', { initialized: true, status: 'error', sessionVerified: false, bootstrapInFlight: false }, false, false],
    ['a store loading over its ticket', { initialized: true, status: 'loading', sessionVerified: false, bootstrapInFlight: true }, true, true],
  ] as const)('inside the shell, %s is ready: %s', (_name, input, withTicket, ready) => {
    if (withTicket) {
      issueOfflineSessionTicket('user-1');
      writeNativeDisplayCache(displayCacheFixture());
    }
    expect(isNativeAppSessionReady(input)).toBe(ready);
  });

  it('confirms an unverified session at most every 30 s unless the network just returned', async () => {
    useAuthStore.setState({ initialized: true, status: 'error', sessionVerified: false });
    world.cloud.on(ME, refused(503, 'SERVICE_UNAVAILABLE'));
    await settle(refreshSessionIfNeededForSync({ force: true }));
    await settle(refreshSessionIfNeededForSync());
    expect(world.cloud.seen(ME)).toHaveLength(1);
    vi.setSystemTime(Date.now() + SESSION_RECHECK_MIN_GAP_MS);
    await settle(refreshSessionIfNeededForSync());
    expect(world.cloud.seen(ME)).toHaveLength(2);
    world.setOnline(false);
    await settle(refreshSessionIfNeededForSync({ force: true }));
    expect(world.cloud.seen(ME)).toHaveLength(2);
  });
});

describe('signing out', () => {
  beforeEach(async () => {
    world.shell!.store(tokenRecord(600_000));
    world.cloud.on(ME, ok(meAnswer())).on('GET /api/v1/organizations/list', ok(listAnswer()));
    world.cloud.on('POST /api/auth/signout', ok({ ok: true })).on('POST /api/v1/auth/logout', ok({ ok: true }));
    await settle(useAuthStore.getState().bootstrap());
    setActiveBranchId('branch-main');
    beginNativeAuthHandoff();
  });

  it('forgets the session on this device and opens the sign-in page', async () => {
    const resetLocalFirstChoice = vi.fn();
    setSessionHooks({ resetLocalFirstChoice });
    await settle(logoutUser());
    expect(state()).toMatchObject({ status: 'unauthenticated', initialized: true, user: null, activeOrganizationId: null });
    expect(world.shell!.file).toBeNull();
    expect([readOfflineSessionTicket(), readNativeDisplayCache(), getActiveOrganizationId(), getActiveBranchId()]).toEqual([null, null, null, null]);
    expect(isNativeAuthHandoffPending()).toBe(false);
    expect(resetLocalFirstChoice).toHaveBeenCalledOnce();
    expect(world.cloud.seen('POST /api/auth/signout')).toHaveLength(1);
    expect(world.shell!.callsOf('navigate_bundled_path').map((c) => c.args.path)).toEqual(['login/index.html']);
    // The cloud ends the session too, so no copy of the tokens keeps working.
    const [revoke] = world.cloud.seen('POST /api/v1/auth/logout');
    expect(revoke!.body).toEqual({ refreshToken: 'refresh-old' });
    expect(revoke!.headers.authorization).toBe('Bearer access-old');
    expect(revoke!.headers['x-organization-id']).toBeUndefined();
  });

  it.each([
    ['sign-out', () => settle(logoutUser())],
    [
      'the cloud refusing the session',
      () => {
        world.cloud.on(ME, refused(401, 'UNAUTHORIZED'));
        return settle(useAuthStore.getState().bootstrap());
      },
    ],
  ])('leaves neither the unlock code nor cached answers for the next user after %s', async (_name, end) => {
    storeDevModeUnlock('org-shop', '4711');
    getQueryClient().setQueryData(['org', 'org-shop', 'dashboard'], { salesTodayPaise: '1250000' });
    await end();
    expect(readDevModeUnlock('org-shop')).toBeNull();
    expect(getQueryClient().getQueryCache().getAll()).toHaveLength(0);

    // The next user of the PC works in the same shop: their requests carry no unlock code.
    setActiveOrganizationId('org-shop');
    world.cloud.on('GET /api/v1/shop/checkout-settings', ok({}));
    await settle(apiFetch('/api/v1/shop/checkout-settings'));
    expect(world.cloud.seen('GET /api/v1/shop/checkout-settings')[0]!.headers['x-retail-unlock-code']).toBeUndefined();
  });

  it.each([
    ['does not answer', 'hang' as const],
    ['cannot be reached', 'network-error' as const],
    ['refuses', refused(500, 'INTERNAL')],
  ])('signs out within five seconds when the cloud %s', async (_name, reply) => {
    world.cloud.on('POST /api/v1/auth/logout', reply);
    const started = Date.now();
    await settle(logoutUser());
    expect(Date.now() - started).toBeLessThanOrEqual(5_100);
    expect(state().status).toBe('unauthenticated');
    expect(world.shell!.file).toBeNull();
    expect(world.cloud.seen('POST /api/auth/signout')).toHaveLength(1);
  });

  it('ends the cloud session when the token file cannot be cleared', async () => {
    const shell = world.shell!;
    const refuseClear = vi.spyOn(shell as unknown as { invoke: (c: string, a: unknown) => Promise<unknown> }, 'invoke');
    refuseClear.mockImplementation(async (cmd: string) => {
      if (cmd === 'clear_native_tokens') throw 'file is busy';
      return cmd === 'load_native_tokens' ? shell.file : null;
    });
    await settle(logoutUser());
    const [revoke] = world.cloud.seen('POST /api/v1/auth/logout');
    expect(revoke!.body).toEqual({ refreshToken: 'refresh-old' });
    expect(revoke!.headers.authorization).toBe('Bearer access-old');
    expect(state().status).toBe('unauthenticated');
  });
});

describe('web session client', () => {
  it('re-checks the cookie session every five minutes, not on focus', async () => {
    world.cloud.on('GET /api/auth/session', ok({ user: meAnswer(), activeOrganizationId: 'org-shop' }));
    const stop = startWebSessionRecheck();
    await vi.advanceTimersByTimeAsync(0);
    expect(useWebSessionStore.getState()).toMatchObject({ status: 'authenticated', activeOrganizationId: 'org-shop' });
    window.dispatchEvent(new Event('focus'));
    await vi.advanceTimersByTimeAsync(WEB_SESSION_RECHECK_MS - 1);
    expect(world.cloud.seen('GET /api/auth/session')).toHaveLength(1);
    world.cloud.on('GET /api/auth/session', ok({ user: null }));
    await vi.advanceTimersByTimeAsync(1);
    expect(useWebSessionStore.getState().status).toBe('unauthenticated');
    stop();
    await vi.advanceTimersByTimeAsync(WEB_SESSION_RECHECK_MS);
    expect(world.cloud.seen('GET /api/auth/session')).toHaveLength(2);
  });
});
