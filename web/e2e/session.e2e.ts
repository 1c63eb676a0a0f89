// The session code in real Chromium against the cloud stand-in: sign-in with password, code and
// Google, refresh, offline restart and sign-out. Inside "the shell" the page's bridge runs the real
// shell's token commands (tools/shell-invoke) on a private data folder, so the tokens really go
// through the protected token file.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn } from './harness/cloud';
import { DEMO_OWNER, DEMO_SHOP } from './harness/demo';
import { pageFetch } from './harness/pageFetch';
import { QUIET_PAGE } from './harness/paths';
import { exposeShell, inPageGlobal, installShellBridge, PrivateShell } from './harness/shellBridge';
import { bundleSession, SESSION_GLOBAL } from './session.bundle';

const OFFLINE_TEXT = 'Could not refresh your session. Some actions are paused until you reconnect.';

let cloud: CloudStandIn;
let browser: BrowserSession;
let sessionScript: string;
let shell: PrivateShell;

const shellInvoke = (command: string, args?: unknown) => shell.invoke(command, args);

/** The record in the token file, read by the shell itself. */
async function tokenFile(): Promise<Record<string, unknown> | null> {
  const answer = await shellInvoke('load_native_tokens');
  if (!answer.ok) throw new Error(answer.text);
  const text = JSON.parse(answer.text) as string | null;
  return text ? (JSON.parse(text) as Record<string, unknown>) : null;
}

beforeAll(async () => {
  shell = PrivateShell.create('kx-session-');
  [cloud, sessionScript] = await Promise.all([CloudStandIn.start(), bundleSession()]);
  browser = await openBrowser(cloud);
  await exposeShell(browser.page, shell);
});

afterAll(async () => {
  await browser?.close();
  await cloud?.stop();
  shell?.remove();
});

type Session = Record<string, (...args: unknown[]) => unknown> & {
  useAuthStore: { getState(): Record<string, unknown> & { bootstrap(): Promise<void> } };
};

/** A page load: the bundled session, and inside the shell the bridge to the real token commands. */
async function openPage({ shell: inShell }: { shell: boolean }) {
  await browser.page.goto(QUIET_PAGE);
  await browser.page.addScriptTag({ content: sessionScript });
  if (inShell) await installShellBridge(browser.page);
  await browser.page.evaluate((globalName) => {
    (window as unknown as Record<string, { connectSessionAccessToken(): void }>)[globalName]!.connectSessionAccessToken();
  }, SESSION_GLOBAL);
}

/** Runs `body(session, arg)` in the page. */
function inPage<T, A = undefined>(body: (session: Session, arg: A) => T | Promise<T>, arg?: A): Promise<T> {
  return inPageGlobal(browser.page, SESSION_GLOBAL, body, arg);
}

const storeView = (session: Session) => {
  const s = session.useAuthStore.getState();
  return {
    status: s.status,
    sessionVerified: s.sessionVerified,
    activeOrganizationId: s.activeOrganizationId,
    activeOrganizationName: s.activeOrganizationName,
    error: s.error,
  };
};

async function signInAsOwner() {
  return inPage(
    async (session, owner) => ({
      outcome: await session.signInWithPassword!(owner),
      store: (() => {
        const s = session.useAuthStore.getState();
        return { status: s.status, sessionVerified: s.sessionVerified, activeOrganizationName: s.activeOrganizationName };
      })(),
    }),
    { email: DEMO_OWNER.email, password: DEMO_OWNER.password },
  );
}

beforeEach(async () => {
  await browser.setOnline(true);
  await browser.context.clearCookies();
  await cloud.reset();
  await shellInvoke('clear_native_tokens');
  await browser.page.goto(QUIET_PAGE);
  await browser.page.evaluate(() => {
    localStorage.clear();
    sessionStorage.clear();
  });
});

describe('inside the shell, with the real token file', () => {
  it('signs in with a password, keeps the tokens only in the protected file and opens the shop', async () => {
    await openPage({ shell: true });
    const { outcome, store } = await signInAsOwner();
    expect(outcome).toEqual({ kind: 'signed-in' });
    expect(store).toEqual({ status: 'authenticated', sessionVerified: true, activeOrganizationName: DEMO_SHOP.name });

    const record = await tokenFile();
    expect(record).toMatchObject({ accessExpiresIn: 900, tokenType: 'Bearer' });
    const accessToken = String(record!.accessToken);
    const refreshToken = String(record!.refreshToken);
    expect(Number(record!.accessExpiresAt)).toBeGreaterThan(Date.now() + 800_000);
    const onDisk = readFileSync(path.join(shell.dataHome, 'Tessaron', 'native-session.dat'));
    expect(onDisk.includes(accessToken)).toBe(false);
    expect(onDisk.includes(refreshToken)).toBe(false);
    const webStorage = await browser.page.evaluate(() => JSON.stringify({ ...localStorage }) + JSON.stringify({ ...sessionStorage }));
    expect(webStorage).not.toContain(accessToken);
    expect(webStorage).not.toContain(refreshToken);

    const me = (await cloud.requests()).filter((r) => r.path === '/api/v1/auth/me');
    expect(me.length).toBeGreaterThan(0);
    expect(me.at(-1)!.headers['x-kalvendrix-client']).toBe('native');
    expect(me.at(-1)!.headers.authorization).toMatch(/^Bearer \[redacted:/);
    expect(await inPage((s) => s.resolvePostAuthRedirectPath!('/shop/b/_/counter'))).toBe('/shop/b/_/counter');
  });

  it('refreshes a token due within a minute once for concurrent requests, and keeps it when a refresh fails', async () => {
    await cloud.settings({ accessTokenTtlSec: 30 });
    await openPage({ shell: true });
    await signInAsOwner();
    const signedInWith = String((await tokenFile())!.accessToken);
    await cloud.clearRequests();

    const tokens = await inPage((s) => Promise.all([s.getNativeAccessToken!(), s.getNativeAccessToken!(), s.getNativeAccessToken!()]));
    expect(new Set(tokens).size).toBe(1);
    expect(tokens[0]).not.toBe(signedInWith);
    expect((await cloud.requests()).filter((r) => r.path === '/api/v1/auth/refresh')).toHaveLength(1);
    const refreshed = await tokenFile();
    expect(refreshed!.accessToken).toBe(tokens[0]);

    await cloud.addRule({ path: '/api/v1/auth/refresh', status: 503, code: 'SERVICE_UNAVAILABLE' });
    expect(await inPage((s) => s.getNativeAccessToken!())).toBe(tokens[0]);
    expect(await tokenFile()).toEqual(refreshed);
  });

  it('asks for the authenticator code and signs in with it', async () => {
    await cloud.enableTotp(DEMO_OWNER.email);
    await openPage({ shell: true });
    const { outcome } = await signInAsOwner();
    expect(outcome).toMatchObject({ kind: 'code-step' });
    const code = await cloud.totpCode(DEMO_OWNER.email);
    const second = await inPage(
      async (s, arg) => ({ outcome: await s.signInWithCode!(arg), status: s.useAuthStore.getState().status }),
      { mfaToken: (outcome as { mfaToken: string }).mfaToken, code: `${code.slice(0, 3)} ${code.slice(3)}` },
    );
    expect(second).toEqual({ outcome: { kind: 'signed-in' }, status: 'authenticated' });
    expect(await tokenFile()).toMatchObject({ tokenType: 'Bearer' });
  });

  it('restarts offline into the last organisation, unverified, and verifies it when the network returns', async () => {
    await openPage({ shell: true });
    await signInAsOwner();

    // Quit and start again without a network: the tab's session storage is gone, the rest stays.
    await browser.page.evaluate(() => sessionStorage.clear());
    await openPage({ shell: true });
    await browser.setOnline(false);
    const offline = await inPage(async (s) => {
      await s.useAuthStore.getState().bootstrap();
      const st = s.useAuthStore.getState();
      return {
        status: st.status,
        sessionVerified: st.sessionVerified,
        activeOrganizationName: st.activeOrganizationName,
        error: st.error,
        ready: s.isNativeAppSessionReady!(),
        start: s.resolvePostAuthRedirectPath!(undefined),
      };
    });
    expect(offline).toEqual({
      status: 'authenticated',
      sessionVerified: false,
      activeOrganizationName: DEMO_SHOP.name,
      error: OFFLINE_TEXT,
      ready: true,
      start: '/dashboard',
    });

    await cloud.clearRequests();
    await browser.setOnline(true);
    const verified = await inPage(
      (s) =>
        new Promise<boolean>((resolve) => {
          const started = Date.now();
          const poll = () => {
            if (s.useAuthStore.getState().sessionVerified) resolve(true);
            else if (Date.now() - started > 15_000) resolve(false);
            else setTimeout(poll, 100);
          };
          poll();
        }),
    );
    expect(verified).toBe(true);
    expect(await inPage(storeView)).toMatchObject({ status: 'authenticated', error: null });
    expect((await cloud.requests()).some((r) => r.path === '/api/v1/auth/me')).toBe(true);
  });

  it('finishes Google sign-in through the cloud and treats the reused code by the session it holds', async () => {
    await openPage({ shell: true });
    const start = await inPage((s) => {
      let opened = '';
      s.startNativeGoogleSignIn!('/shop/b/_/counter', (url: string) => (opened = url));
      return opened;
    });
    const startUrl = new URL(start, cloud.origin);
    expect(startUrl.pathname).toBe('/api/v1/auth/google/native/start');
    expect(startUrl.searchParams.get('platform')).toBe('desktop');

    // The consent round trip the web view would make.
    const consent = await cloud.request('GET', `${startUrl.pathname}${startUrl.search}`);
    const state = new URL(String(consent.headers.location), cloud.origin).searchParams.get('state')!;
    const decision = await cloud.request(
      'POST',
      `/api/v1/auth/google/consent?state=${encodeURIComponent(state)}&email=${encodeURIComponent(DEMO_OWNER.email)}&decision=allow`,
    );
    const done = new URL(String(decision.headers.location), cloud.origin).toString();

    const finish = (url: string) =>
      inPage(async (s, target) => {
        const opened: string[] = [];
        try {
          const result = await s.finishNativeGoogleOAuthFromUrl!(target, (p: string) => opened.push(p));
          return { result, opened, status: s.useAuthStore.getState().status };
        } catch (error) {
          return { error: (error as Error).message, opened };
        }
      }, url);

    expect(await finish(done)).toEqual({ result: 'done', opened: ['/shop/b/_/counter'], status: 'authenticated' });
    expect(await tokenFile()).toMatchObject({ tokenType: 'Bearer' });

    // The same code in a new page: the cloud refuses it, the stored tokens still hold the session.
    await browser.page.evaluate(() => sessionStorage.clear());
    await openPage({ shell: true });
    expect(await finish(done)).toEqual({ result: 'done', opened: ['/shop/b/_/counter'], status: 'authenticated' });

    // Without tokens the reused code cannot sign anyone in.
    await shellInvoke('clear_native_tokens');
    await openPage({ shell: true });
    expect(await finish(done)).toEqual({ error: 'Unable to complete Google sign-in. Please try again.', opened: [] });
  });

  it('ends the session when the cloud no longer knows the stored tokens', async () => {
    await openPage({ shell: true });
    await signInAsOwner();
    const record = await tokenFile();
    await cloud.request('POST', '/api/v1/auth/logout', { refreshToken: record!.refreshToken }, {
      Authorization: `Bearer ${String(record!.accessToken)}`,
      'X-Kalvendrix-Client': 'native',
    });
    await openPage({ shell: true });
    await inPage((s) => s.useAuthStore.getState().bootstrap());
    expect(await inPage(storeView)).toMatchObject({ status: 'unauthenticated', activeOrganizationId: null });
    expect(await tokenFile()).toBeNull();
    expect(await inPage((s) => [s.readOfflineSessionTicket!(), s.readNativeDisplayCache!()])).toEqual([null, null]);
  });
});

describe('signing out inside the shell', () => {
  const nativeHeaders = (accessToken?: string): Record<string, string> => ({
    'X-Kalvendrix-Client': 'native',
    ...(accessToken ? { Authorization: `Bearer ${accessToken}` } : {}),
  });

  it('ends the session at the cloud: the old access and refresh tokens are refused afterwards', async () => {
    await openPage({ shell: true });
    await signInAsOwner();
    const record = (await tokenFile())!;
    const accessToken = String(record.accessToken);
    expect((await cloud.request('GET', '/api/v1/auth/me', undefined, nativeHeaders(accessToken))).status).toBe(200);

    await browser.page.evaluate((globalName) => {
      void (window as unknown as Record<string, { logoutUser(): Promise<void> }>)[globalName]!.logoutUser();
    }, SESSION_GLOBAL);
    await expect
      .poll(async () => (await cloud.requests()).some((r) => r.path === '/api/v1/auth/logout'), { timeout: 15_000 })
      .toBe(true);
    await expect.poll(tokenFile, { timeout: 15_000 }).toBeNull();

    expect((await cloud.request('GET', '/api/v1/auth/me', undefined, nativeHeaders(accessToken))).status).toBe(401);
    const refresh = await cloud.request('POST', '/api/v1/auth/refresh', { refreshToken: record.refreshToken }, nativeHeaders());
    expect(refresh.status).toBe(401);
  });
});

describe('in a browser, with the cookie session', () => {
  it('signs in through the session client, starts the store, and signs out to the sign-in page', async () => {
    await openPage({ shell: false });
    const { outcome, store } = await signInAsOwner();
    expect(outcome).toEqual({ kind: 'signed-in' });
    expect(store).toEqual({ status: 'authenticated', sessionVerified: true, activeOrganizationName: DEMO_SHOP.name });
    expect(await inPage(async (s) => (await s.refreshWebSession!()) as { status: string })).toMatchObject({ status: 'authenticated' });
    expect((await cloud.requests()).some((r) => r.path === '/api/auth/callback/credentials')).toBe(true);

    await browser.page.evaluate(async (globalName) => {
      void (window as unknown as Record<string, { logoutUser(): Promise<void> }>)[globalName]!.logoutUser();
    }, SESSION_GLOBAL);
    await browser.page.waitForURL((url) => url.pathname.startsWith('/login'), { timeout: 15_000 });
    const session = await pageFetch(browser.page, '/api/auth/session');
    expect(session.ok && (session.json as { data: { user: unknown } }).data.user).toBeNull();
  });
});
