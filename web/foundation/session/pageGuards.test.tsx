import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from './authStore';
import { writeNativeDisplayCache } from './displayCache';
import { issueOfflineSessionTicket, offlineAccessExpiredNotice } from './offlineTicket';
import { isPublicPath, useRequireAuth } from './pageGuards';
import {
  displayCacheFixture,
  freshSessionWorld,
  leaveSessionWorld,
  listAnswer,
  meAnswer,
  ok,
  refused,
  tokenRecord,
  type SessionWorld,
} from './session.testkit';

const router = { replace: vi.fn(), push: vi.fn() };
const route = { pathname: '/dashboard' };
vi.mock('next/navigation', () => ({ useRouter: () => router, usePathname: () => route.pathname }));

const ME = 'GET /api/v1/auth/me';
let world: SessionWorld;

function openPage(path: string) {
  route.pathname = path.split('?')[0]!;
  window.history.replaceState(null, '', path);
  return renderHook(() => useRequireAuth());
}

async function flush(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

beforeEach(() => {
  vi.useFakeTimers({ now: new Date('2025-03-01T09:00:00Z') });
  router.replace.mockReset();
});
afterEach(() => {
  leaveSessionWorld();
  window.history.replaceState(null, '', '/');
});

it.each([
  ['/', true],
  ['/login', true],
  ['/invite/abc', true],
  ['/verify-email/', true],
  ['/dashboard', false],
  ['/loginx', false],
])('%s is public: %s', (path, expected) => {
  expect(isPublicPath(path)).toBe(expected);
});

describe('in a browser', () => {
  beforeEach(() => {
    world = freshSessionWorld({ inShell: false });
  });

  it('starts the session and sends a signed-out visitor to sign in with the page as callback', async () => {
    world.cloud.on(ME, refused(401, 'UNAUTHORIZED'));
    const { result } = openPage('/shop/b/_/counter?tab=2');
    expect(result.current.loading).toBe(true);
    await flush(100);
    expect(world.cloud.seen(ME)).toHaveLength(1);
    expect(router.replace).toHaveBeenCalledWith(`/login?callbackUrl=${encodeURIComponent('/shop/b/_/counter?tab=2')}`);
    expect(result.current).toMatchObject({ loading: false, authenticated: false });
  });

  it('leaves a signed-out visitor on a public page', async () => {
    world.cloud.on(ME, refused(401, 'UNAUTHORIZED'));
    openPage('/register');
    await flush(100);
    expect(router.replace).not.toHaveBeenCalled();
  });

  it.each([
    ['/dashboard', '/onboarding'],
    ['/onboarding/steps', null],
    ['/ops', null],
  ])('without an organisation, %s goes to %s', async (path, target) => {
    world.cloud.on(ME, ok(meAnswer({ organizationMembers: [] }))).on('GET /api/v1/organizations/list', ok({ organizations: [] }));
    const { result } = openPage(path);
    await flush(100);
    expect(result.current).toMatchObject({ authenticated: true, activeOrganizationId: null });
    if (target) expect(router.replace).toHaveBeenCalledWith(target);
    else expect(router.replace).not.toHaveBeenCalled();
  });
});

describe('inside the shell', () => {
  beforeEach(() => {
    world = freshSessionWorld();
  });

  it('gives stored tokens three bootstraps before sending the visitor to sign in', async () => {
    world.shell!.store(tokenRecord(600_000));
    world.cloud.on(ME, refused(403, 'FORBIDDEN'));
    useAuthStore.setState({ initialized: true, status: 'unauthenticated' });
    // Each refused bootstrap clears the token file; the shell writes it again meanwhile.
    const rewrite = setInterval(() => world.shell!.file ?? world.shell!.store(tokenRecord(600_000)), 10);
    openPage('/dashboard');
    await flush(5_000);
    clearInterval(rewrite);
    expect(world.cloud.seen(ME)).toHaveLength(3);
    expect(router.replace).toHaveBeenCalledTimes(1);
    expect(router.replace).toHaveBeenCalledWith('/login?callbackUrl=%2Fdashboard');
  });

  it('stays when a retry finds the session', async () => {
    world.shell!.store(tokenRecord(600_000));
    world.cloud.on(ME, ok(meAnswer())).on('GET /api/v1/organizations/list', ok(listAnswer()));
    useAuthStore.setState({ initialized: true, status: 'unauthenticated' });
    const { result } = openPage('/dashboard');
    await flush(1_000);
    expect(result.current.authenticated).toBe(true);
    expect(router.replace).not.toHaveBeenCalled();
  });

  it('opens the cached organisation offline without sending anyone to sign in', async () => {
    issueOfflineSessionTicket('user-1');
    writeNativeDisplayCache(displayCacheFixture());
    world.setOnline(false);
    world.cloud.on(ME, 'network-error');
    const { result } = openPage('/shop/b/_/counter');
    await flush(4_000);
    expect(result.current).toMatchObject({ authenticated: true, activeOrganizationName: 'Sharma Stores', loading: false });
    expect(router.replace).not.toHaveBeenCalled();
  });

  it('ends the session of an open window whose offline ticket runs out, and the sign-in page says why', async () => {
    issueOfflineSessionTicket('user-1');
    writeNativeDisplayCache(displayCacheFixture());
    world.shell!.store(tokenRecord(600_000));
    world.setOnline(false);
    world.cloud.on(ME, 'network-error');
    const { result, rerender } = openPage('/shop/b/_/counter');
    await flush(4_000);
    expect(result.current.authenticated).toBe(true);

    // Thirty days and a minute later the window is still open, still offline; the cashier opens the bills.
    vi.setSystemTime(Date.now() + 30 * 86_400_000 + 60_000);
    route.pathname = '/shop/b/_/invoices';
    window.history.replaceState(null, '', '/shop/b/_/invoices');
    rerender();
    await flush(100);
    expect(useAuthStore.getState()).toMatchObject({ status: 'unauthenticated', user: null, activeOrganizationId: null });
    expect(world.shell!.file).toBeNull();
    expect(router.replace).toHaveBeenCalledWith(`/login?callbackUrl=${encodeURIComponent('/shop/b/_/invoices')}`);
    expect(result.current.authenticated).toBe(false);
    expect(offlineAccessExpiredNotice()).toBe('Your 30-day offline access expired. Connect to the internet to sign in.');
    expect(offlineAccessExpiredNotice()).toBeNull();
  });
});
