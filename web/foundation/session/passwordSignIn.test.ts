// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from './authStore';
import { isNativeAuthHandoffPending } from './handoffFlags';
import {
  CODE_TOO_SHORT_TEXT,
  INVALID_TOTP_TEXT,
  leaveForFirstPage,
  OFFLINE_SIGN_IN_TEXT,
  SESSION_NOT_STARTED_TEXT,
  signInWithCode,
  signInWithPassword,
} from './passwordSignIn';
import {
  freshSessionWorld,
  leaveSessionWorld,
  listAnswer,
  meAnswer,
  ok,
  refused,
  settle,
  type CloudRequest,
  type SessionWorld,
} from './session.testkit';

const NOW = new Date('2025-03-01T09:00:00Z').getTime();
const LOGIN = 'POST /api/v1/auth/login';
const tokens = { accessToken: 'access-1', refreshToken: 'refresh-1', accessExpiresIn: 900 };

let world: SessionWorld;
const state = () => useAuthStore.getState();

function cloudKnowsBearer() {
  world.cloud.on('GET /api/v1/auth/me', (r: CloudRequest) => (r.headers.authorization === 'Bearer access-1' ? ok(meAnswer()) : refused(401, 'UNAUTHORIZED')));
  world.cloud.on('GET /api/v1/organizations/list', ok(listAnswer()));
}

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
});
afterEach(() => leaveSessionWorld());

describe('inside the shell', () => {
  beforeEach(() => {
    world = freshSessionWorld();
    cloudKnowsBearer();
  });

  it('saves the answer’s tokens and signs the store in', async () => {
    world.cloud.on(LOGIN, ok({ user: meAnswer(), native: tokens }));
    const outcome = await settle(signInWithPassword({ email: '  Owner@Example.TEST ', password: 'Sharma@2025' }));
    expect(outcome).toEqual({ kind: 'signed-in' });
    expect(world.cloud.seen(LOGIN)[0]!.body).toEqual({ email: 'owner@example.test', password: 'Sharma@2025' });
    expect(world.shell!.record()).toMatchObject({ accessToken: 'access-1', accessExpiresAt: NOW + 900_000 });
    expect(state()).toMatchObject({ status: 'authenticated', sessionVerified: true });
  });

  it('moves to the code step and then sends the code without blanks', async () => {
    world.cloud.sequence(LOGIN, [ok({ requiresTotp: true, mfaToken: 'mfa-1' }), ok({ native: tokens })]);
    expect(await settle(signInWithPassword({ email: 'owner@example.test', password: 'pw' }))).toEqual({ kind: 'code-step', mfaToken: 'mfa-1' });
    expect(state().status).not.toBe('authenticating');
    expect(await settle(signInWithCode({ mfaToken: 'mfa-1', code: '123 456' }))).toEqual({ kind: 'signed-in' });
    expect(world.cloud.seen(LOGIN)[1]!.body).toEqual({ mfaToken: 'mfa-1', totpCode: '123456' });
  });

  it.each([
    ['an invalid e-mail', () => signInWithPassword({ email: 'owner@', password: 'pw' }), 'Please enter a valid email address'],
    ['an empty password', () => signInWithPassword({ email: 'owner@example.test', password: '' }), 'Please enter your password'],
    ['a five-digit code with blanks', () => signInWithCode({ mfaToken: 'm', code: '12 34 5' }), CODE_TOO_SHORT_TEXT],
  ])('warns about %s and sends nothing', async (_name, attempt, message) => {
    expect(await attempt()).toEqual({ kind: 'warning', message });
    expect(world.cloud.requests).toHaveLength(0);
  });

  it('asks for a network before sending anything while offline', async () => {
    world.setOnline(false);
    expect(await signInWithPassword({ email: 'owner@example.test', password: 'pw' })).toEqual({ kind: 'warning', message: OFFLINE_SIGN_IN_TEXT });
    expect(await signInWithCode({ mfaToken: 'm', code: '123456' })).toEqual({ kind: 'warning', message: OFFLINE_SIGN_IN_TEXT });
    expect(world.cloud.requests).toHaveLength(0);
  });

  it.each([
    ['an answer without tokens', () => world.cloud.on(LOGIN, ok({ user: meAnswer() })), SESSION_NOT_STARTED_TEXT, 'unauthenticated'],
    ['a token file that refuses', () => {
      world.shell!.saveRefusal = 'disk full';
      world.cloud.on(LOGIN, ok({ native: tokens }));
    }, 'Could not save desktop session', 'unauthenticated'],
    // Refused before the store was signing in: the store stays as it was, the page shows the sentence.
    ['wrong credentials', () => world.cloud.on(LOGIN, refused(401, 'INVALID_CREDENTIALS', 'Invalid email or password')),
      'Email or password is incorrect. Please try again.', 'idle'],
  ])('fails on %s with its sentence', async (_name, arrange, message, status) => {
    arrange();
    await expect(settle(signInWithPassword({ email: 'owner@example.test', password: 'pw' }))).rejects.toThrow(message);
    expect(state().status).toBe(status);
    if (status === 'unauthenticated') expect(state().error).toBe(message);
  });

  it('returns to the password step when the code step expired', async () => {
    world.cloud.on(LOGIN, refused(401, 'MFA_TOKEN_EXPIRED', 'Your sign-in step expired. Enter your password again.'));
    expect(await settle(signInWithCode({ mfaToken: 'old', code: '123456' }))).toEqual({
      kind: 'password-step',
      message: 'Your sign-in step expired. Enter your password again.',
    });
  });

  it('leaves for the first page through the shell with the hand-off flag set', async () => {
    world.cloud.on(LOGIN, ok({ native: tokens }));
    await settle(signInWithPassword({ email: 'owner@example.test', password: 'pw' }));
    const replace = vi.fn();
    expect(leaveForFirstPage('/shop/b/_/counter', replace)).toBe(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(world.shell!.callsOf('navigate_bundled_path')[0]!.args).toEqual({ path: 'shop/b/_/counter/index.html' });
    expect(isNativeAuthHandoffPending()).toBe(true);
    expect(replace).not.toHaveBeenCalled();
  });

  it('stays on the page while the store is not signed in', () => {
    expect(leaveForFirstPage('/dashboard', vi.fn())).toBe(false);
  });
});

describe('in a browser', () => {
  let cookie = false;

  beforeEach(() => {
    world = freshSessionWorld({ inShell: false });
    cookie = false;
    world.cloud.on('GET /api/v1/auth/me', () => (cookie ? ok(meAnswer()) : refused(401, 'UNAUTHORIZED')));
    world.cloud.on('GET /api/v1/organizations/list', ok(listAnswer()));
    world.cloud.on('GET /api/auth/session', () => ok({ user: cookie ? meAnswer() : null }));
  });

  it('probes for a second factor, signs in through the cookie session and starts the store', async () => {
    world.cloud.on(LOGIN, ok({ requiresTotp: false }));
    world.cloud.on('POST /api/auth/callback/credentials', () => {
      cookie = true;
      return ok({ user: meAnswer() });
    });
    expect(await settle(signInWithPassword({ email: 'owner@example.test', password: 'pw' }))).toEqual({ kind: 'signed-in' });
    expect(world.cloud.seen(LOGIN).map((r) => r.body)).toEqual([{ email: 'owner@example.test', password: 'pw', probe: true }]);
    expect(state()).toMatchObject({ status: 'authenticated', sessionVerified: true });
    expect(world.shell).toBeNull();
  });

  it('falls back to the API sign-in when the cookie session does not start', async () => {
    world.cloud.on('POST /api/auth/callback/credentials', refused(500, 'INTERNAL'));
    world.cloud.on(LOGIN, (r: CloudRequest) => {
      if (!r.body || (r.body as { probe?: boolean }).probe) return ok({ requiresTotp: false });
      cookie = true;
      return ok({ user: meAnswer() });
    });
    expect(await settle(signInWithPassword({ email: 'owner@example.test', password: 'pw' }))).toEqual({ kind: 'signed-in' });
    expect(world.cloud.seen(LOGIN).map((r) => r.body)).toEqual([
      { email: 'owner@example.test', password: 'pw', probe: true },
      { email: 'owner@example.test', password: 'pw' },
    ]);
  });

  it('fails when no session can be confirmed', async () => {
    world.cloud.on(LOGIN, ok({ requiresTotp: false }));
    world.cloud.on('POST /api/auth/callback/credentials', ok({ user: meAnswer() }));
    const error = await settle(signInWithPassword({ email: 'owner@example.test', password: 'pw' })).catch((e: unknown) => e);
    expect(error).toMatchObject({ status: 500, code: 'SESSION_NOT_CREATED', message: SESSION_NOT_STARTED_TEXT });
  });

  it('refuses a wrong code with the authenticator sentence', async () => {
    world.cloud.on('POST /api/auth/callback/credentials', refused(401, 'INVALID_TOTP', 'nope'));
    const error = await settle(signInWithCode({ mfaToken: 'mfa-1', code: '000000' })).catch((e: unknown) => e);
    expect(error).toMatchObject({ status: 401, code: 'INVALID_TOTP', message: INVALID_TOTP_TEXT });
  });

  it('leaves for the first page with the page’s own router', async () => {
    cookie = true;
    await settle(useAuthStore.getState().bootstrap());
    const replace = vi.fn();
    expect(leaveForFirstPage('https://evil.example/', replace)).toBe(true);
    expect(replace).toHaveBeenCalledWith('/dashboard');
  });
});
