// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { apiFetch } from '../api/apiFetch';
import { useAuthStore } from './authStore';
import { getNativeAccessToken, waitForNativeAccessToken } from './accessToken';
import { connectSessionAccessToken } from './connectAccessToken';
import { writeNativeDisplayCache } from './displayCache';
import { clearNativeTokens, loadNativeTokens, saveNativeTokens, SAVE_DESKTOP_SESSION_FAILED } from './nativeTokens';
import { issueOfflineSessionTicket } from './offlineTicket';
import {
  FakeTokenShell,
  freshSessionWorld,
  leaveSessionWorld,
  ok,
  refused,
  tokenRecord,
  type SessionWorld,
} from './session.testkit';

const NOW = new Date('2025-03-01T09:00:00Z').getTime();
const fresh = { accessToken: 'access-new', refreshToken: 'refresh-new', accessExpiresIn: 900, tokenType: 'Bearer' };

let world: SessionWorld;
let shell: FakeTokenShell;

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
  world = freshSessionWorld();
  shell = world.shell!;
});
afterEach(() => leaveSessionWorld());

describe('token file', () => {
  it('saves the answer with its expiry time and reads it back; tokens never reach web storage', async () => {
    await saveNativeTokens(fresh);
    expect(shell.record()).toEqual({ ...fresh, accessExpiresAt: NOW + 900_000 });
    expect(await loadNativeTokens()).toEqual(shell.record());
    const stored = JSON.stringify({ ...localStorage }) + JSON.stringify({ ...sessionStorage });
    expect(stored).not.toContain('access-new');
    await clearNativeTokens();
    expect(await loadNativeTokens()).toBeNull();
  });

  it.each([
    ['an empty file', ''],
    ['text that is not JSON', '{"accessToken":'],
    ['JSON that is not an object', '["a"]'],
  ])('reads %s as no record', async (_name, text) => {
    shell.file = text;
    expect(await loadNativeTokens()).toBeNull();
  });

  it('fails saving and clearing with one sentence when the shell refuses or has no bridge', async () => {
    shell.saveRefusal = 'Windows DPAPI could not encrypt the shop database';
    await expect(saveNativeTokens(fresh)).rejects.toThrow(SAVE_DESKTOP_SESSION_FAILED);
    FakeTokenShell.uninstall();
    // Still the shell by its user agent, but the bridge is gone.
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue('Mozilla/5.0 KalvendrixNative/Windows');
    await expect(clearNativeTokens()).rejects.toThrow(SAVE_DESKTOP_SESSION_FAILED);
  });

  it('does nothing outside the desktop shell', async () => {
    FakeTokenShell.uninstall();
    await expect(saveNativeTokens(fresh)).resolves.toBeUndefined();
    expect(await loadNativeTokens()).toBeNull();
    expect(await getNativeAccessToken()).toBeNull();
  });
});

describe('access token refresh', () => {
  it.each([
    ['59 s left', 59_000, true],
    ['exactly 60 s left', 60_000, true],
    ['61 s left', 61_000, false],
    ['already expired', -5_000, true],
  ])('with %s refreshes: %s', async (_name, inMs, refreshes) => {
    shell.store(tokenRecord(inMs));
    world.cloud.on('POST /api/v1/auth/refresh', ok(fresh));
    expect(await getNativeAccessToken()).toBe(refreshes ? 'access-new' : 'access-old');
    expect(world.cloud.seen('POST /api/v1/auth/refresh')).toHaveLength(refreshes ? 1 : 0);
    if (refreshes) expect(shell.record()).toMatchObject({ accessToken: 'access-new', accessExpiresAt: NOW + 900_000 });
  });

  it('sends the stored refresh token as the shell client, with cookies', async () => {
    shell.store(tokenRecord(1_000));
    world.cloud.on('POST /api/v1/auth/refresh', ok(fresh));
    await getNativeAccessToken();
    const [request] = world.cloud.seen('POST /api/v1/auth/refresh');
    expect(request!.body).toEqual({ refreshToken: 'refresh-old' });
    expect(request!.headers).toMatchObject({ 'content-type': 'application/json', 'x-kalvendrix-client': 'native' });
    expect(request!.credentials).toBe('include');
  });

  it('uses an expired token unchanged when the record has no refresh token', async () => {
    shell.store(tokenRecord(-60_000, { refreshToken: undefined }));
    expect(await getNativeAccessToken()).toBe('access-old');
    expect(world.cloud.requests).toHaveLength(0);
  });

  it.each([
    ['a refusal', refused(401, 'INVALID_REFRESH')],
    ['a network failure', 'network-error' as const],
    ['an answer without an access token', ok({ refreshToken: 'refresh-new' })],
    ['an answer that is not JSON', { status: 200 }],
  ])('keeps the record and answers the old token after %s', async (_name, reply) => {
    const before = tokenRecord(10_000);
    shell.store(before);
    world.cloud.on('POST /api/v1/auth/refresh', reply);
    expect(await getNativeAccessToken()).toBe('access-old');
    expect(shell.record()).toEqual(before);
  });

  it('gives up on a refresh the cloud never answers and goes on with the old token', async () => {
    shell.store(tokenRecord(10_000));
    world.cloud.on('POST /api/v1/auth/refresh', 'hang');
    const token = getNativeAccessToken();
    await vi.advanceTimersByTimeAsync(20_000);
    expect(await token).toBe('access-old');
  });

  it('keeps the held refresh token when the answer brings none', async () => {
    shell.store(tokenRecord(10_000));
    world.cloud.on('POST /api/v1/auth/refresh', ok({ accessToken: 'access-new', accessExpiresIn: 900 }));
    expect(await getNativeAccessToken()).toBe('access-new');
    expect(shell.record()).toMatchObject({ accessToken: 'access-new', refreshToken: 'refresh-old' });
  });

  it('lets concurrent requests share one refresh', async () => {
    shell.store(tokenRecord(10_000));
    world.cloud.on('POST /api/v1/auth/refresh', async () => {
      await new Promise((resolve) => setTimeout(resolve, 300));
      return ok(fresh);
    });
    const tokens = Promise.all([getNativeAccessToken(), getNativeAccessToken(), getNativeAccessToken()]);
    await vi.advanceTimersByTimeAsync(300);
    expect(await tokens).toEqual(['access-new', 'access-new', 'access-new']);
    expect(world.cloud.seen('POST /api/v1/auth/refresh')).toHaveLength(1);
  });

  it('puts the token in the API client’s bearer header', async () => {
    connectSessionAccessToken();
    shell.store(tokenRecord(600_000));
    world.cloud.on('GET /api/v1/auth/me', ok({ id: 'user-1' }));
    await apiFetch('/api/v1/auth/me');
    expect(world.cloud.seen('GET /api/v1/auth/me')[0]!.headers.authorization).toBe('Bearer access-old');
  });
});

describe('a refresh around the end of a session', () => {
  it('drops a refresh answered after sign-out: the file stays empty and no token is answered', async () => {
    shell.store(tokenRecord(10_000));
    world.cloud.on('POST /api/v1/auth/refresh', async () => {
      await new Promise((resolve) => setTimeout(resolve, 500));
      return ok(fresh);
    });
    const token = getNativeAccessToken();
    await vi.advanceTimersByTimeAsync(100);
    await useAuthStore.getState().logout();
    await vi.advanceTimersByTimeAsync(500);
    expect(await token).toBeNull();
    expect(shell.file).toBeNull();
    expect(shell.callsOf('save_native_tokens')).toHaveLength(0);
    // The next start finds no session.
    expect(await getNativeAccessToken()).toBeNull();
  });

  it('keeps a rotated record the file refused, uses it instead of the stale file and saves it later', async () => {
    shell.store(tokenRecord(10_000));
    world.cloud.on('POST /api/v1/auth/refresh', (request) =>
      (request.body as { refreshToken: string }).refreshToken === 'refresh-old'
        ? ok(fresh)
        : (request.body as { refreshToken: string }).refreshToken === 'refresh-new'
          ? ok({ ...fresh, accessToken: 'access-third', refreshToken: 'refresh-third' })
          : refused(401, 'INVALID_REFRESH'),
    );
    shell.saveRefusal = 'The keyring is locked';
    expect(await getNativeAccessToken()).toBe('access-new');
    expect(shell.record()).toMatchObject({ refreshToken: 'refresh-old' });

    // Two more requests: the page's record is used (and saved again, still refused); the retired
    // refresh token is never sent again.
    expect(await getNativeAccessToken()).toBe('access-new');
    shell.saveRefusal = null;
    expect(await getNativeAccessToken()).toBe('access-new');
    expect(shell.record()).toEqual({ ...fresh, accessExpiresAt: NOW + 900_000 });
    expect(world.cloud.seen('POST /api/v1/auth/refresh').map((r) => r.body)).toEqual([{ refreshToken: 'refresh-old' }]);

    // When it falls due it is refreshed with the rotated token.
    vi.setSystemTime(NOW + 850_000);
    expect(await getNativeAccessToken()).toBe('access-third');
    expect(world.cloud.seen('POST /api/v1/auth/refresh').at(-1)!.body).toEqual({ refreshToken: 'refresh-new' });
  });

  it('refreshes a held record that falls due before it could be saved, with its own refresh token', async () => {
    shell.store(tokenRecord(10_000));
    world.cloud.sequence('POST /api/v1/auth/refresh', [ok(fresh), ok({ ...fresh, accessToken: 'access-third', refreshToken: 'refresh-third' })]);
    shell.saveRefusal = 'The keyring is locked';
    expect(await getNativeAccessToken()).toBe('access-new');
    vi.setSystemTime(NOW + 850_000);
    expect(await getNativeAccessToken()).toBe('access-third');
    expect(world.cloud.seen('POST /api/v1/auth/refresh').map((r) => r.body)).toEqual([
      { refreshToken: 'refresh-old' },
      { refreshToken: 'refresh-new' },
    ]);
    shell.saveRefusal = null;
    expect(await getNativeAccessToken()).toBe('access-third');
    expect(shell.record()).toMatchObject({ accessToken: 'access-third', refreshToken: 'refresh-third' });
  });

  it('forgets a held record at sign-out and when a new sign-in wrote the file', async () => {
    shell.store(tokenRecord(10_000));
    world.cloud.on('POST /api/v1/auth/refresh', ok(fresh));
    shell.saveRefusal = 'The keyring is locked';
    expect(await getNativeAccessToken()).toBe('access-new');
    shell.saveRefusal = null;
    shell.store(tokenRecord(600_000, { accessToken: 'access-other', refreshToken: 'refresh-other' }));
    expect(await getNativeAccessToken()).toBe('access-other');

    shell.store(tokenRecord(10_000));
    shell.saveRefusal = 'The keyring is locked';
    expect(await getNativeAccessToken()).toBe('access-new');
    await useAuthStore.getState().logout();
    expect(await getNativeAccessToken()).toBeNull();
  });
});

describe('waiting for a token', () => {
  it('answers at once when the device expects no session', async () => {
    const result = waitForNativeAccessToken(1_000);
    expect(await result).toBeNull();
    expect(shell.callsOf('load_native_tokens')).toHaveLength(1);
  });

  it('keeps looking every 50 ms while an offline ticket says a session should be there', async () => {
    issueOfflineSessionTicket('user-1');
    const result = waitForNativeAccessToken(1_000);
    await vi.advanceTimersByTimeAsync(120);
    shell.store(tokenRecord(600_000));
    await vi.advanceTimersByTimeAsync(50);
    expect(await result).toBe('access-old');
    expect(shell.callsOf('load_native_tokens').length).toBeGreaterThanOrEqual(3);
  });

  it('stops after the given time when no token comes', async () => {
    writeNativeDisplayCache({ cachedAt: new Date().toISOString() } as never);
    const result = waitForNativeAccessToken(1_000);
    await vi.advanceTimersByTimeAsync(1_100);
    expect(await result).toBeNull();
  });
});
