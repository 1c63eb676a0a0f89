import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { useAuthStore } from '../session/authStore';
import { writeNativeDisplayCache } from '../session/displayCache';
import { beginNativeAuthHandoff, isNativeAuthHandoffPending } from '../session/handoffFlags';
import { issueOfflineSessionTicket } from '../session/offlineTicket';
import { displayCacheFixture, freshSessionWorld, leaveSessionWorld, refused, type SessionWorld } from '../session/session.testkit';
import { NativeSessionGate, showsSigningInLayer } from './NativeSessionGate';
import { SIGNING_IN_SLOW_MS } from './rootTexts';

const navigation = vi.hoisted(() => ({ pathname: '/dashboard', replace: vi.fn() }));
vi.mock('next/navigation', () => ({
  usePathname: () => navigation.pathname,
  useRouter: () => ({ replace: navigation.replace, push: navigation.replace }),
}));

function OrgName() {
  return <p data-testid="org">{useAuthStore((s) => s.activeOrganizationName) ?? 'none'}</p>;
}

let world: SessionWorld;

beforeEach(() => {
  navigation.pathname = '/dashboard';
  navigation.replace.mockReset();
});
afterEach(() => leaveSessionWorld());

describe('showsSigningInLayer', () => {
  it.each([
    ['authenticating', '/login', false, true],
    ['authenticating', '/dashboard', false, true],
    ['loading', '/dashboard', true, true],
    ['idle', '/shop/b/_/counter/', true, true],
    ['loading', '/login', true, false],
    ['loading', '/dashboard', false, false],
    ['authenticated', '/dashboard', true, false],
    ['error', '/dashboard', true, false],
    ['unauthenticated', '/dashboard', true, false],
  ] as const)('%s on %s with hand-off %s → %s', (status, path, handoff, shown) => {
    expect(showsSigningInLayer(status, path, handoff)).toBe(shown);
  });
});

describe('NativeSessionGate inside the shell', () => {
  beforeEach(() => {
    world = freshSessionWorld({ inShell: true });
  });

  it('shows the last organisation from the display cache before the cloud answers', () => {
    issueOfflineSessionTicket('user-1');
    writeNativeDisplayCache(displayCacheFixture({ activeOrganizationName: 'Sharma Stores' }));
    world.cloud.on('GET /api/v1/auth/me', 'hang');
    render(
      <NativeSessionGate>
        <OrgName />
      </NativeSessionGate>,
    );
    expect(screen.getByTestId('org').textContent).toBe('Sharma Stores');
    expect(screen.queryByText('Signing you in…')).toBeNull();
  });

  it('covers a slow first page after sign-in and offers a retry after 18 s', async () => {
    vi.useFakeTimers();
    beginNativeAuthHandoff();
    world.cloud.on('GET /api/v1/auth/me', 'hang');
    render(
      <NativeSessionGate>
        <OrgName />
      </NativeSessionGate>,
    );
    await act(async () => {
      await vi.advanceTimersByTimeAsync(100);
    });
    expect(screen.getByText('Signing you in…')).toBeTruthy();
    expect(screen.getByText('Please wait while we complete your login.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Retry sign-in' })).toBeNull();

    await act(async () => {
      await vi.advanceTimersByTimeAsync(SIGNING_IN_SLOW_MS);
    });
    expect(screen.getByText('Taking longer than usual. Check your connection, then try again.')).toBeTruthy();

    // The retry starts over: the hand-off ends, the session is asked again, and without one the sign-in page opens.
    const bootstrap = vi.fn(async () => {
      useAuthStore.setState({ status: 'unauthenticated', initialized: true });
    });
    useAuthStore.setState({ bootstrap });
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Retry sign-in' }));
      await vi.advanceTimersByTimeAsync(10);
    });
    expect(isNativeAuthHandoffPending()).toBe(false);
    expect(bootstrap).toHaveBeenCalled();
    expect(world.shell!.callsOf('navigate_bundled_path').map((c) => c.args.path)).toEqual(['login/index.html']);
  });
});

describe('NativeSessionGate in a browser', () => {
  it('passes the page through and starts nothing', async () => {
    world = freshSessionWorld({ inShell: false });
    world.cloud.on('GET /api/v1/auth/me', refused(401, 'UNAUTHORIZED'));
    beginNativeAuthHandoff();
    render(
      <NativeSessionGate>
        <OrgName />
      </NativeSessionGate>,
    );
    await act(async () => undefined);
    expect(screen.getByTestId('org').textContent).toBe('none');
    expect(screen.queryByText('Signing you in…')).toBeNull();
    expect(world.cloud.requests).toEqual([]);
  });
});
