// Signing in on the shell's own sign-in page, typed and clicked as a person would: the tokens land
// in the protected token file (never in the web view's storage), the first page opens through the
// shell, and an account with a second factor asks for its code (an expired code step goes back to
// the password). Screenshots of the window go to output/ for a person to look at.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LOCAL_ORIGIN, startShell } from './lib.mjs';
import { cloudCall, startCloud } from './cloud.mjs';
import {
  DEMO_OWNER, click, element, screenshot, settledAt, submitPassword, type, until, webStorageText,
} from './signedInShell.mjs';

const CASHIER = { email: 'cashier@sharmastores.example', password: 'Cashier@2025' };

async function signInPage(cloud) {
  const shell = await startShell({ env: cloud.shellEnv() });
  await shell.waitForPage('/login/');
  await element(shell, '#login-email');
  return shell;
}

test('the owner signs in on the shell page and the dashboard opens with the tokens in the token file', async (t) => {
  const cloud = await startCloud();
  t.after(() => cloud.stop());
  const shell = await signInPage(cloud);
  t.after(() => shell.close());
  await screenshot(shell, 'shell-login');

  await submitPassword(shell, DEMO_OWNER);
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
  const stored = await webStorageText(shell);
  assert.ok(!stored.includes(record.accessToken), 'the access token reached the web view storage');
  assert.ok(!stored.includes(record.refreshToken), 'the refresh token reached the web view storage');
  assert.match(stored, /Sharma Stores/); // the display cache for opening offline
});

test('the cashier is asked for the authenticator code; an expired code step goes back to the password', async (t) => {
  const cloud = await startCloud();
  t.after(() => cloud.stop());
  await cloudCall(cloud, 'POST', '/_test/totp', { body: { email: CASHIER.email } });
  const shell = await signInPage(cloud);
  t.after(() => shell.close());

  await submitPassword(shell, CASHIER);
  await element(shell, '#login-code');
  await screenshot(shell, 'shell-login-code');
  await cloudCall(cloud, 'PUT', '/_test/settings', { body: { clockOffsetSec: 600 } });
  const stale = await cloudCall(cloud, 'GET', `/_test/totp?email=${encodeURIComponent(CASHIER.email)}`);
  await type(shell, '#login-code', stale.code);
  await click(shell, 'button[type="submit"]');
  await element(shell, '#login-password');
  const notice = await shell.execute(`return document.querySelector('[role="alert"][data-kind]')?.textContent ?? ''`);
  assert.match(notice, /expired/i);

  await cloudCall(cloud, 'PUT', '/_test/settings', { body: { clockOffsetSec: 0 } });
  await submitPassword(shell, CASHIER);
  await element(shell, '#login-code');
  const fresh = await cloudCall(cloud, 'GET', `/_test/totp?email=${encodeURIComponent(CASHIER.email)}`);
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
