import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn } from './harness/cloud';
import { DEMO_OWNER, DEMO_SHOP } from './harness/demo';
import { pageFetch, postJson } from './harness/pageFetch';

type Envelope<T> = { data: T } | { error: { code: string; message: string; details: unknown } };

let cloud: CloudStandIn;
let browser: BrowserSession;

beforeAll(async () => {
  cloud = await CloudStandIn.start();
  browser = await openBrowser(cloud);
});

afterAll(async () => {
  await browser?.close();
  await cloud?.stop();
});

beforeEach(async () => {
  await browser.setOnline(true);
  await browser.context.clearCookies();
  await cloud.reset();
});

describe('the demo shop in a browser against the cloud stand-in', () => {
  it('opens the sign-in page from the stand-in origin and reads the version manifest', async () => {
    const { page } = browser;
    const response = await page.goto('/login');
    expect(response?.status()).toBe(200);
    expect(new URL(page.url()).origin).toBe(cloud.origin);
    await expect(page.locator('h1').first().textContent()).resolves.toBeTruthy();

    await cloud.setAppVersion({ desktop: { latest: '1.0.3', minRequired: '1.0.0', notes: 'Faster billing' } });
    const manifest = await pageFetch(page, '/api/v1/app/version');
    expect(manifest.ok && manifest.status).toBe(200);
    const data = manifest.ok ? (manifest.json as Envelope<Record<string, unknown>>) : undefined;
    expect(data && 'data' in data ? data.data.desktop : undefined).toEqual({
      latest: '1.0.3',
      minRequired: '1.0.0',
      notes: 'Faster billing',
    });
  });

  it('signs in to the demo shop through the sign-in page', async (ctx) => {
    const { page } = browser;
    await page.goto('/login');
    const email = page.getByLabel('Email');
    if ((await email.count()) === 0) {
      ctx.skip(); // the sign-in page is still the placeholder
      return;
    }
    await email.fill(DEMO_OWNER.email);
    await page.getByLabel('Password', { exact: true }).fill(DEMO_OWNER.password);
    await page.getByRole('button', { name: 'Log in' }).click();
    await page.waitForURL((url) => !url.pathname.startsWith('/login'), { timeout: 30_000 });
    const me = await pageFetch(page, '/api/v1/auth/me');
    expect(me.ok && me.status).toBe(200);
  });

  it('keeps a browser session in an HttpOnly cookie the page scripts cannot read', async () => {
    const { page } = browser;
    await page.goto('/login');
    const signIn = await postJson(page, '/api/v1/auth/login', { email: DEMO_OWNER.email, password: DEMO_OWNER.password });
    expect(signIn.ok && signIn.status).toBe(200);

    const me = await pageFetch(page, '/api/v1/auth/me');
    const user = me.ok ? (me.json as Envelope<{ name: string; organizationMembers: { organizationId: string }[] }>) : null;
    expect(user && 'data' in user ? user.data.name : null).toBe(DEMO_OWNER.name);
    expect(user && 'data' in user ? user.data.organizationMembers[0]?.organizationId : null).toBe(DEMO_SHOP.id);
    expect(await page.evaluate(() => document.cookie)).not.toContain('kx_session');

    const list = await pageFetch(page, '/api/v1/organizations/list');
    const orgs = list.ok ? (list.json as Envelope<{ organizations: { name: string }[] }>) : null;
    expect(orgs && 'data' in orgs ? orgs.data.organizations.map((o) => o.name) : []).toEqual([DEMO_SHOP.name]);
  });

  it('cannot reach the stand-in while offline and can again once back online', async () => {
    const { page } = browser;
    await page.goto('/login');
    await cloud.clearRequests();

    await browser.setOnline(false);
    expect(await page.evaluate(() => navigator.onLine)).toBe(false);
    const offline = await pageFetch(page, '/api/v1/app/version');
    expect(offline.ok).toBe(false);

    await browser.setOnline(true);
    expect(await page.evaluate(() => navigator.onLine)).toBe(true);
    const online = await pageFetch(page, '/api/v1/app/version');
    expect(online.ok && online.status).toBe(200);
    const reached = (await cloud.requests()).filter((r) => r.path === '/api/v1/app/version');
    expect(reached).toHaveLength(1);
  });

  it('shows the page forced failures, non-JSON answers and dropped connections', async () => {
    const { page } = browser;
    await page.goto('/login');
    // The sign-in page asks for a session of its own; the rules below are for the calls that follow.
    await page.waitForLoadState('networkidle');
    await cloud.addRule({ path: '/api/v1/auth/me', code: 'RATE_LIMITED', details: { retryAfterSec: 61 }, times: 1 });
    await cloud.addRule({ path: '/api/v1/organizations/list', status: 502, body: '<html>Bad gateway</html>' });
    await cloud.addRule({ path: '/api/v1/app/version', drop: 'before' });

    const limited = await pageFetch(page, '/api/v1/auth/me');
    expect(limited.ok && limited.status).toBe(429);
    expect(limited.ok ? limited.json : null).toEqual({
      error: { code: 'RATE_LIMITED', message: 'Forced failure', details: { retryAfterSec: 61 } },
    });
    const html = await pageFetch(page, '/api/v1/organizations/list');
    expect(html.ok && html.status).toBe(502);
    expect(html.ok ? html.json : 'parsed').toBeUndefined();
    const dropped = await pageFetch(page, '/api/v1/app/version');
    expect(dropped).toEqual({ ok: false, error: 'TypeError: Failed to fetch' });
  });

  it('completes the simulated Google consent with a single-use code', async () => {
    const { page } = browser;
    await page.goto('/api/v1/auth/google/native/start?callbackUrl=%2Fshop%2Finvoices&platform=desktop');
    await page.getByLabel('Google account email').fill(DEMO_OWNER.email);
    await page.getByRole('button', { name: 'Continue' }).click();
    await page.waitForURL((url) => url.pathname === '/auth/google/native/done');
    const done = new URL(page.url());
    expect(done.searchParams.get('callbackUrl')).toBe('/shop/invoices');
    const code = done.searchParams.get('code');
    expect(code).toBeTruthy();

    const first = await postJson(page, '/api/v1/auth/google/native/exchange', { code });
    const tokens = first.ok ? (first.json as Envelope<{ native: { accessToken: string } }>) : null;
    expect(tokens && 'data' in tokens ? typeof tokens.data.native.accessToken : null).toBe('string');
    const second = await postJson(page, '/api/v1/auth/google/native/exchange', { code });
    const refused = second.ok ? (second.json as Envelope<unknown>) : null;
    expect(refused && 'error' in refused ? refused.error.code : null).toBe('EXCHANGE_ALREADY_USED');

    await page.goto('/api/v1/auth/google/native/start?callbackUrl=%2Fdashboard&platform=desktop');
    await page.getByRole('button', { name: 'Cancel' }).click();
    await page.waitForURL((url) => url.pathname === '/auth/google/native/done');
    expect(new URL(page.url()).searchParams.get('error')).toBe('access_denied');
  });
});
