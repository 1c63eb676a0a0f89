// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setApiRuntime } from '../api/apiRuntime';
import { useAuthStore } from './authStore';
import {
  finishNativeGoogleOAuthFromUrl,
  GOOGLE_ONLY_IN_APP_TEXT,
  GOOGLE_UNABLE_TEXT,
  parseNativeOAuthCallbackUrl,
  startNativeGoogleSignIn,
} from './googleSignIn';
import { isNativeAuthHandoffPending, isNativeGoogleAttemptPending, markOAuthCodeHandled, readHandledOAuthCode } from './handoffFlags';
import {
  FakeTokenShell,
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

const NOW = new Date('2025-03-01T09:00:00Z').getTime();
const EXCHANGE = 'POST /api/v1/auth/google/native/exchange';
const DONE = 'https://cloud.example/auth/google/native/done';
const tokens = { accessToken: 'access-google', refreshToken: 'refresh-google', accessExpiresIn: 900 };

let world: SessionWorld;

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
  world = freshSessionWorld();
  world.cloud.on('GET /api/v1/auth/me', (request) =>
    request.headers.authorization ? ok(meAnswer()) : refused(401, 'UNAUTHORIZED'),
  );
  world.cloud.on('GET /api/v1/organizations/list', ok(listAnswer()));
});
afterEach(() => leaveSessionWorld());

describe('starting Google sign-in', () => {
  it('sends the web view to the cloud with the callback path and marks the attempt', () => {
    setApiRuntime({ configuredCloudOrigin: () => 'https://cloud.example/', isOnline: () => true });
    const open = vi.fn();
    startNativeGoogleSignIn('/shop/b/_/counter?x=1', open);
    expect(open).toHaveBeenCalledWith(
      'https://cloud.example/api/v1/auth/google/native/start?callbackUrl=%2Fshop%2Fb%2F_%2Fcounter%3Fx%3D1&platform=desktop',
    );
    expect(isNativeGoogleAttemptPending()).toBe(true);
  });

  it('never hands the cloud a callback off this application', () => {
    setApiRuntime({ configuredCloudOrigin: () => 'https://cloud.example', isOnline: () => true });
    const open = vi.fn();
    startNativeGoogleSignIn('//evil.example', open);
    expect(open.mock.calls[0]![0]).toContain('callbackUrl=%2Fdashboard&');
  });

  it('refuses outside the app', () => {
    FakeTokenShell.uninstall();
    expect(() => startNativeGoogleSignIn('/dashboard', vi.fn())).toThrow(GOOGLE_ONLY_IN_APP_TEXT);
  });
});

describe('the done page address', () => {
  it.each([
    [`${DONE}?code=c1&callbackUrl=%2Fshop%2Fb%2F_%2Fcounter`, { ok: true, code: 'c1', callbackUrl: '/shop/b/_/counter' }],
    [`${DONE}/?code=c1`, { ok: true, code: 'c1', callbackUrl: '/dashboard' }],
    [`${DONE}?code=c1&callbackUrl=%2F%2Fevil.example`, { ok: true, code: 'c1', callbackUrl: '/dashboard' }],
    [`${DONE}?code=c1&callbackUrl=%2F%5Cevil.example`, { ok: true, code: 'c1', callbackUrl: '/dashboard' }],
    [`${DONE}?error=access_denied`, { ok: false, message: 'Google sign-in was cancelled' }],
    [`${DONE}?error=invalid_state`, { ok: false, message: 'Sign-in session expired — try again' }],
    [`${DONE}?error=missing_code`, { ok: false, message: 'Google sign-in did not complete' }],
    [`${DONE}?error=oauth_failed`, { ok: false, message: 'Google sign-in failed — try email/password' }],
    [`${DONE}?error=server_error`, { ok: false, message: 'Google sign-in failed' }],
    [`${DONE}`, { ok: false, message: 'Google sign-in did not complete' }],
    ['https://cloud.example/login?code=c1', null],
  ])('%s', (url, expected) => {
    expect(parseNativeOAuthCallbackUrl(url)).toEqual(expected);
  });
});

describe('finishing Google sign-in', () => {
  it('exchanges the code once, saves the tokens, signs in and opens the callback', async () => {
    world.cloud.on(EXCHANGE, ok({ user: meAnswer(), native: tokens }));
    const navigate = vi.fn();
    const result = await settle(finishNativeGoogleOAuthFromUrl(`${DONE}?code=c1&callbackUrl=%2Fshop%2Fb%2F_%2Fcounter`, navigate));
    expect(result).toBe('done');
    expect(world.cloud.seen(EXCHANGE).map((r) => r.body)).toEqual([{ code: 'c1' }]);
    expect(world.shell!.record()).toMatchObject({ accessToken: 'access-google', accessExpiresAt: NOW + 900_000 });
    expect(useAuthStore.getState()).toMatchObject({ status: 'authenticated', sessionVerified: true });
    expect(navigate).toHaveBeenCalledWith('/shop/b/_/counter');
    expect(readHandledOAuthCode()).toBe('c1');
    expect(isNativeAuthHandoffPending()).toBe(true);
  });

  it('runs one exchange and one navigation for concurrent calls with the same code', async () => {
    world.cloud.on(EXCHANGE, ok({ native: tokens }));
    const navigate = vi.fn();
    const url = `${DONE}?code=c2`;
    await settle(Promise.all([finishNativeGoogleOAuthFromUrl(url, navigate), finishNativeGoogleOAuthFromUrl(url, navigate)]));
    expect(world.cloud.seen(EXCHANGE)).toHaveLength(1);
    expect(navigate).toHaveBeenCalledTimes(1);
  });

  it('does not exchange a code that already produced the session', async () => {
    world.shell!.store(tokenRecord(600_000));
    markOAuthCodeHandled('c3');
    const navigate = vi.fn();
    expect(await settle(finishNativeGoogleOAuthFromUrl(`${DONE}?code=c3`, navigate))).toBe('done');
    expect(world.cloud.seen(EXCHANGE)).toHaveLength(0);
    expect(navigate).toHaveBeenCalledWith('/dashboard');
  });

  it('counts a reused code as success when the stored tokens hold a session', async () => {
    world.shell!.store(tokenRecord(600_000));
    world.cloud.on(EXCHANGE, refused(409, 'EXCHANGE_ALREADY_USED'));
    const navigate = vi.fn();
    expect(await settle(finishNativeGoogleOAuthFromUrl(`${DONE}?code=c4`, navigate))).toBe('done');
    expect(useAuthStore.getState().status).toBe('authenticated');
    expect(navigate).toHaveBeenCalledOnce();
  });

  it('fails a reused code without a session', async () => {
    world.cloud.on(EXCHANGE, refused(409, 'EXCHANGE_ALREADY_USED'));
    await expect(settle(finishNativeGoogleOAuthFromUrl(`${DONE}?code=c5`, vi.fn()))).rejects.toThrow(GOOGLE_UNABLE_TEXT);
  });

  it.each([
    ['the cloud’s sentence for a refusal', refused(400, 'INVALID_CODE', 'This sign-in link is no longer valid'), 'This sign-in link is no longer valid'],
    ['the general sentence for a server failure', refused(502, 'BAD_GATEWAY', 'upstream'), GOOGLE_UNABLE_TEXT],
    ['the general sentence for a network failure', 'network-error' as const, GOOGLE_UNABLE_TEXT],
    ['"no session" for an answer without tokens', ok({ user: meAnswer() }), 'Google sign-in failed — no session from server'],
  ])('fails with %s', async (_name, reply, message) => {
    world.cloud.on(EXCHANGE, reply);
    const navigate = vi.fn();
    await expect(settle(finishNativeGoogleOAuthFromUrl(`${DONE}?code=c6`, navigate))).rejects.toThrow(message);
    expect(navigate).not.toHaveBeenCalled();
  });

  it('removes the handled mark when the saved tokens do not start a session', async () => {
    world.shell!.saveRefusal = 'disk full';
    world.cloud.on(EXCHANGE, ok({ native: tokens }));
    markOAuthCodeHandled('older');
    await expect(settle(finishNativeGoogleOAuthFromUrl(`${DONE}?code=c7`, vi.fn()))).rejects.toThrow(GOOGLE_UNABLE_TEXT);
    expect(readHandledOAuthCode()).toBeNull();
  });

  it('fails with the error of the address and skips any other address', async () => {
    await expect(finishNativeGoogleOAuthFromUrl(`${DONE}?error=access_denied`, vi.fn())).rejects.toThrow('Google sign-in was cancelled');
    expect(await finishNativeGoogleOAuthFromUrl('https://cloud.example/dashboard', vi.fn())).toBe('skipped');
  });
});
