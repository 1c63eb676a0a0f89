// Signing in on the shell's own sign-in page, typed and clicked as a person would: the tokens land
// in the protected token file (never in the web view's storage), the first page opens through the
// shell, and an account with a second factor asks for its code (an expired code step goes back to
// the password). Screenshots of the window go to output/ for a person to look at.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { request } from 'node:https';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { LOCAL_ORIGIN, sleep, startShell } from './lib.mjs';
import { startCloud } from './cloud.mjs';

const OUTPUT = path.join(path.dirname(fileURLToPath(import.meta.url)), 'output');
const OWNER = { email: 'owner@sharmastores.example', password: 'Sharma@2025' };
const CASHIER = { email: 'cashier@sharmastores.example', password: 'Cashier@2025' };

/** One call to the stand-in's test controls, trusting exactly its certificate. */
function control(cloud, method, urlPath, body) {
  const payload = body === undefined ? undefined : JSON.stringify(body);
  return new Promise((resolve, reject) => {
    const req = request(
      {
        host: '127.0.0.2',
        port: 8443,
        method,
        path: urlPath,
        ca: readFileSync(cloud.certificate),
        headers: payload === undefined ? {} : { 'Content-Type': 'application/json' },
      },
      (res) => {
        let text = '';
        res.on('data', (chunk) => { text += chunk; });
        res.on('end', () => {
          if (res.statusCode < 200 || res.statusCode >= 300) reject(new Error(`${method} ${urlPath}: ${res.statusCode} ${text}`));
          else resolve(JSON.parse(text).data);
        });
      },
    );
    req.on('error', reject);
    if (payload !== undefined) req.write(payload);
    req.end();
  });
}

async function until(what, check, timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs;
  let last;
  while (Date.now() < deadline) {
    try {
      last = await check();
      if (last) return last;
    } catch {
      // The document is being replaced.
    }
    await sleep(150);
  }
  assert.fail(`timed out waiting for ${what}`);
}

/** The element for a CSS selector once the page shows it. */
async function element(shell, selector) {
  const found = await until(selector, () =>
    shell.wd('POST', `/session/${shell.sessionId}/element`, { using: 'css selector', value: selector }),
  );
  return Object.values(found)[0];
}

async function type(shell, selector, text) {
  const id = await element(shell, selector);
  await shell.wd('POST', `/session/${shell.sessionId}/element/${id}/clear`, {});
  await shell.wd('POST', `/session/${shell.sessionId}/element/${id}/value`, { text });
}

async function click(shell, selector) {
  const id = await element(shell, selector);
  await shell.wd('POST', `/session/${shell.sessionId}/element/${id}/click`, {});
}

async function screenshot(shell, name) {
  mkdirSync(OUTPUT, { recursive: true });
  await sleep(500); // the page's last render reaches the screen
  const png = await shell.wd('GET', `/session/${shell.sessionId}/screenshot`);
  writeFileSync(path.join(OUTPUT, `${name}.png`), Buffer.from(png, 'base64'));
}

/** The page's text once the page is settled at a path (the signing-in layer gone). */
async function settledAt(shell, pathPrefix) {
  return until(`a settled page at ${pathPrefix}`, async () => {
    const url = await shell.url();
    if (!url.startsWith(`${LOCAL_ORIGIN}${pathPrefix}`)) return null;
    return shell.execute(
      `return document.readyState === 'complete' && !document.querySelector('[data-signing-in]') ? location.pathname : null;`,
    );
  }, 45000);
}

async function signInPage(cloud) {
  const shell = await startShell({ env: cloud.shellEnv() });
  await shell.waitForPage('/login/');
  await element(shell, '#login-email');
  return shell;
}

async function submitPassword(shell, account) {
  await type(shell, '#login-email', account.email);
  await type(shell, '#login-password', account.password);
  await click(shell, 'button[type="submit"]');
}

test('the owner signs in on the shell page and the dashboard opens with the tokens in the token file', async (t) => {
  const cloud = await startCloud();
  t.after(() => cloud.stop());
  const shell = await signInPage(cloud);
  t.after(() => shell.close());
  await screenshot(shell, 'shell-login');

  await submitPassword(shell, OWNER);
  assert.match(await settledAt(shell, '/dashboard/'), /^\/dashboard\//);
  // The dashboard sits in the signed-in frame: the navigation, and the synchronisation chip of
  // the device that keeps the shop's local copy.
  const frame = await until('the signed-in frame', () =>
    shell.execute(
      `const nav = document.querySelector('aside[aria-label="Main navigation"]');
       const chip = [...document.querySelectorAll('header button[aria-label]')].map((b) => b.getAttribute('aria-label'))
         .find((label) => /^(Synced|Syncing|Offline|Verify session|Sync failed|Sync stuck|\d+ (waiting|retrying))$/.test(label));
       return nav && chip && nav.getBoundingClientRect().width > 0
         ? { dashboard: [...nav.querySelectorAll('a')].some((a) => a.textContent.trim() === 'Dashboard'), chip }
         : null;`,
    ),
  );
  assert.equal(frame.dashboard, true);
  await screenshot(shell, 'shell-after-signin');

  const tokens = await shell.invoke('load_native_tokens');
  assert.equal(tokens.ok, true, tokens.error);
  const record = JSON.parse(tokens.value);
  assert.equal(typeof record.accessToken, 'string');
  assert.ok(record.accessExpiresAt > Date.now());
  const stored = await shell.execute(
    `const all = []; for (const s of [localStorage, sessionStorage]) for (let i = 0; i < s.length; i++) all.push(s.getItem(s.key(i)));
     return all.join('\\n');`,
  );
  assert.ok(!stored.includes(record.accessToken), 'the access token reached the web view storage');
  assert.ok(!stored.includes(record.refreshToken), 'the refresh token reached the web view storage');
  assert.match(stored, /Sharma Stores/); // the display cache for opening offline
});

test('the cashier is asked for the authenticator code; an expired code step goes back to the password', async (t) => {
  const cloud = await startCloud();
  t.after(() => cloud.stop());
  await control(cloud, 'POST', '/_test/totp', { email: CASHIER.email });
  const shell = await signInPage(cloud);
  t.after(() => shell.close());

  await submitPassword(shell, CASHIER);
  await element(shell, '#login-code');
  await screenshot(shell, 'shell-login-code');
  await control(cloud, 'PUT', '/_test/settings', { clockOffsetSec: 600 });
  const stale = await control(cloud, 'GET', `/_test/totp?email=${encodeURIComponent(CASHIER.email)}`);
  await type(shell, '#login-code', stale.code);
  await click(shell, 'button[type="submit"]');
  await element(shell, '#login-password');
  const notice = await shell.execute(`return document.querySelector('[role="alert"][data-kind]')?.textContent ?? ''`);
  assert.match(notice, /expired/i);

  await control(cloud, 'PUT', '/_test/settings', { clockOffsetSec: 0 });
  await submitPassword(shell, CASHIER);
  await element(shell, '#login-code');
  const fresh = await control(cloud, 'GET', `/_test/totp?email=${encodeURIComponent(CASHIER.email)}`);
  await type(shell, '#login-code', `${fresh.code.slice(0, 3)} ${fresh.code.slice(3)}`);
  await click(shell, 'button[type="submit"]');
  const landed = await until('the first page after the code', async () => {
    const url = await shell.url();
    return url.startsWith(LOCAL_ORIGIN) && !url.includes('/login/') ? url : null;
  }, 45000);
  // A cashier of a shop lands on billing, not on the owner's dashboard.
  assert.match(new URL(landed.replace(LOCAL_ORIGIN, 'https://app.invalid')).pathname, /^\/shop\//);
  const tokens = await shell.invoke('load_native_tokens');
  assert.equal(typeof JSON.parse(tokens.value).accessToken, 'string');
});
