// A cashier who signed in yesterday opens the shop today with the internet down: sign in on the
// shell's page, close the window as a person would, take the cloud away (connections refused)
// and start the shell again on the same PC. The last organisation opens from the offline ticket
// and the display cache, without a token in the web view's storage. A ticket that ran out while
// the PC was off sends the person to sign in with the reason. Screenshots go to output/.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { LOCAL_ORIGIN, X11_CLOSE, findWindows, removeHome, sleep, startShell } from './lib.mjs';
import { startCloud } from './cloud.mjs';
import { DEMO_OWNER, element, screenshot, submitPassword, until, webStorageText } from './signedInShell.mjs';

const run = promisify(execFile);
const ORGANISATION = 'Sharma Stores';
const TICKET_KEY = 'kalvendrix.offline.sessionTicket.v1';
const DISPLAY_CACHE_KEY = 'kalvendrix.native.display-cache.v1';
const EXPIRED_TEXT = 'Your 30-day offline access expired. Connect to the internet to sign in.';
const DAY_MS = 86_400_000;

/**
 * The page once it is settled at a path: loaded, the signing-in layer gone and the organisation's
 * name on it. Answers the page's text.
 */
async function organisationPageAt(shell, pathPrefix, timeoutMs = 45000) {
  return until(`${ORGANISATION} at ${pathPrefix}`, async () => {
    const url = await shell.url();
    if (!url.startsWith(`${LOCAL_ORIGIN}${pathPrefix}`)) return null;
    const text = await shell.execute(
      `return document.readyState === 'complete' && !document.querySelector('[data-signing-in]') ? document.body.innerText : null;`,
    );
    return text && text.includes(ORGANISATION) ? text : null;
  }, timeoutMs);
}

async function storedItem(shell, key) {
  return shell.execute('return localStorage.getItem(arguments[0]);', [key]);
}

/** The address stays under the path for a while: nothing sends the page elsewhere. */
async function staysAt(shell, pathPrefix, ms = 5000) {
  const deadline = Date.now() + ms;
  while (Date.now() < deadline) {
    const url = await shell.url();
    assert.ok(url.startsWith(`${LOCAL_ORIGIN}${pathPrefix}`), `left ${pathPrefix} for ${url}`);
    await sleep(250);
  }
}

/** Closes the window the way its close button does and waits until the program has gone. */
async function quitByClosingWindow(shell) {
  const id = await shell.window();
  await run(X11_CLOSE, [id]);
  await until('the window to close', async () => !(await findWindows()).includes(id), 20000);
  // The driver's session ends with the program; stop the driver and keep the PC's folders.
  await shell.close({ keepHome: true });
}

test('after signing in, a restart without the cloud opens the organisation from the offline ticket', async (t) => {
  const cloud = await startCloud();
  let cloudRunning = true;
  let first = null;
  let firstOpen = true;
  // One clean-up, in order: the shell before its folders, whatever step failed.
  t.after(async () => {
    if (first && firstOpen) await first.close({ keepHome: true });
    if (first) removeHome(first.home);
    if (cloudRunning) await cloud.stop();
  });

  // Day one, online: sign in and reach the owner's start page.
  first = await startShell({ env: cloud.shellEnv() });
  const home = first.home;
  await first.waitForPage('/login/');
  await submitPassword(first, DEMO_OWNER);
  await organisationPageAt(first, '/dashboard/');
  const tokens = await first.invoke('load_native_tokens');
  assert.equal(tokens.ok, true, tokens.error);
  const record = JSON.parse(tokens.value);
  assert.equal(typeof record.accessToken, 'string');
  assert.equal(typeof record.refreshToken, 'string');
  assert.ok(await storedItem(first, TICKET_KEY), 'no offline ticket after signing in');
  await quitByClosingWindow(first);
  firstOpen = false;

  // Next morning the cloud cannot be reached at all.
  await cloud.stop();
  cloudRunning = false;

  await t.test('the start page opens with the cached organisation and no token in web storage', async (st) => {
    const offline = await startShell({ home, env: cloud.shellEnv() });
    let open = true;
    st.after(async () => { if (open) await offline.close({ keepHome: true }); });
    const text = await organisationPageAt(offline, '/dashboard/');
    assert.doesNotMatch(text, /Welcome back/);
    await staysAt(offline, '/dashboard/');
    await screenshot(offline, 'shell-offline-restart');

    const stored = await webStorageText(offline);
    assert.ok(!stored.includes(record.accessToken), 'the access token reached the web view storage');
    assert.ok(!stored.includes(record.refreshToken), 'the refresh token reached the web view storage');
    const cache = JSON.parse(await storedItem(offline, DISPLAY_CACHE_KEY));
    assert.equal(cache.activeOrganizationName, ORGANISATION);
    // The tokens are still in the token file, untouched by the failed refresh.
    const kept = await offline.invoke('load_native_tokens');
    assert.equal(JSON.parse(kept.value).refreshToken, record.refreshToken);

    // The PC then stays off for a month: the ticket's last confirmation lies 30 days and a
    // minute back. Written just before the window closes, so nothing of the page reads it first.
    const verifiedAt = Date.now() - 30 * DAY_MS - 60_000;
    const aged = { ...JSON.parse(await storedItem(offline, TICKET_KEY)) };
    aged.verifiedAt = new Date(verifiedAt).toISOString();
    aged.expiresAt = new Date(verifiedAt + 30 * DAY_MS).toISOString();
    await offline.execute('localStorage.setItem(arguments[0], arguments[1]); return null;', [TICKET_KEY, JSON.stringify(aged)]);
    await quitByClosingWindow(offline);
    open = false;
  });

  await t.test('a ticket older than 30 days sends the user to sign in with the reason', async (st) => {
    const late = await startShell({ home, env: cloud.shellEnv() });
    st.after(() => late.close({ keepHome: true }));
    await late.waitForPage('/login/');
    const notice = await until('the expired-ticket notice', () =>
      late.execute(`return document.querySelector('[role="alert"][data-kind]')?.textContent ?? null;`),
    );
    assert.equal(notice.trim(), EXPIRED_TEXT);
    await element(late, '#login-email');
    await staysAt(late, '/login/', 4000);
    assert.equal(await storedItem(late, TICKET_KEY), null);
    assert.equal(await storedItem(late, DISPLAY_CACHE_KEY), null);
    assert.ok(!(await late.execute('return document.body.innerText')).includes(ORGANISATION));
    await screenshot(late, 'shell-offline-ticket-expired');
  });
});
