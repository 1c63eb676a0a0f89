// Signing in on the shell's own sign-in page, typed and clicked as a person would, and the small
// steps of driving the window that goes with it. `signedInShell` gives a shell window signed in
// to the demo shop on the stand-in, for tests of pages that only a signed-in person sees.
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { LOCAL_ORIGIN, sleep, startShell, until as untilAnswered } from './lib.mjs';
import { startCloud } from './cloud.mjs';

export const DEMO_OWNER = { email: 'owner@sharmastores.example', password: 'Sharma@2025' };
const OUTPUT = path.join(path.dirname(fileURLToPath(import.meta.url)), 'output');

/** The first truthy answer of a check, asked again while the page is being replaced. */
export const until = (what, check, timeoutMs = 30000) => untilAnswered(what, check, timeoutMs);

/** The element for a CSS selector once the page shows it. */
export async function element(shell, selector, timeoutMs) {
  const found = await until(selector, () =>
    shell.wd('POST', `/session/${shell.sessionId}/element`, { using: 'css selector', value: selector }), timeoutMs);
  return Object.values(found)[0];
}

export async function type(shell, selector, text) {
  const id = await element(shell, selector);
  await shell.wd('POST', `/session/${shell.sessionId}/element/${id}/clear`, {});
  await shell.wd('POST', `/session/${shell.sessionId}/element/${id}/value`, { text });
}

// A page that is still drawing can replace or cover an element between finding and clicking it;
// such a click is tried again on the element found anew, for a few seconds, never once it landed.
const CLICK_RETRIED = new Set(['stale element reference', 'element not interactable', 'element click intercepted']);

export async function click(shell, selector, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const id = await element(shell, selector);
    try {
      await shell.wd('POST', `/session/${shell.sessionId}/element/${id}/click`, {});
      return;
    } catch (err) {
      if (Date.now() > deadline || !CLICK_RETRIED.has(err.webdriver?.error)) throw err;
      await sleep(250);
    }
  }
}

/** Types the account's email and password on the sign-in page and submits them. */
export async function submitPassword(shell, account) {
  await type(shell, '#login-email', account.email);
  await type(shell, '#login-password', account.password);
  await click(shell, 'button[type="submit"]');
}

/**
 * Signs in and presses again while the sign-in page stays: on a loaded machine the first press can
 * come before the form answers it. Gives up after a minute.
 */
export async function signInPatiently(shell, account = DEMO_OWNER) {
  await until('the owner signed in', async () => {
    if (!(await shell.url()).includes('/login')) return true;
    await submitPassword(shell, account);
    await sleep(3000);
    return !(await shell.url()).includes('/login') || null;
  }, 60000);
}

/** The page's path once the page is settled under a path (the signing-in layer gone). */
export async function settledAt(shell, pathPrefix) {
  return until(`a settled page at ${pathPrefix}`, async () => {
    const url = await shell.url();
    if (!url.startsWith(`${LOCAL_ORIGIN}${pathPrefix}`)) return null;
    return shell.execute(
      `return document.readyState === 'complete' && !document.querySelector('[data-signing-in]') ? location.pathname : null;`,
    );
  }, 45000);
}

/** Every key and value in the page's local and session storage, one text. */
export async function webStorageText(shell) {
  return shell.execute(
    `const all = [];
     for (const s of [localStorage, sessionStorage]) for (let i = 0; i < s.length; i++) all.push(s.key(i), s.getItem(s.key(i)));
     return all.join('\\n');`,
  );
}

/** A picture of the window in output/, for a person to look at. */
export async function screenshot(shell, name) {
  mkdirSync(OUTPUT, { recursive: true });
  await sleep(500); // the page's last render reaches the screen
  const png = await shell.wd('GET', `/session/${shell.sessionId}/screenshot`);
  writeFileSync(path.join(OUTPUT, `${name}.png`), Buffer.from(png, 'base64'));
}

/**
 * The stand-in and a shell whose owner has signed in and reached the dashboard. Both are
 * stopped when the test ends.
 */
export async function signedInShell(t, account = DEMO_OWNER) {
  const cloud = await startCloud();
  t.after(() => cloud.stop());
  const shell = await startShell({ env: cloud.shellEnv() });
  t.after(() => shell.close());
  await shell.waitForPage('/login/');
  await submitPassword(shell, account);
  await settledAt(shell, '/dashboard/');
  return { cloud, shell };
}
