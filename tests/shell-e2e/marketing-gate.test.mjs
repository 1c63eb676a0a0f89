// The product's public pages never show inside the program: a signed-in window sent to one of
// them shows only "Opening sign in..." and is replaced by the dashboard, with no history entry of
// its own; signed out, or with the cloud away, it lands on sign-in without an error.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LOCAL_ORIGIN, waitFor } from './lib.mjs';
import { cloudCall } from './cloud.mjs';
import { screenshot, settledAt, signedInShell, until } from './signedInShell.mjs';

// Every text a public page's placeholder or the loader may show is written down here as the page
// changes, in the tab's session storage, so the record survives the document being replaced.
const WATCH_TEXTS = `
  const seen = JSON.parse(sessionStorage.getItem('kx-gate-seen') || '[]');
  const note = () => {
    const text = document.body ? document.body.innerText : '';
    if (!seen.includes(text)) { seen.push(text); sessionStorage.setItem('kx-gate-seen', JSON.stringify(seen)); }
  };
  note();
  new MutationObserver(note).observe(document.documentElement, { subtree: true, childList: true, characterData: true });
  return history.length;`;

/** The exported page without its scripts: what a window shows before any script has run. */
async function exportedMarkup(shell, route) {
  const html = await shell.executeAsync(
    `const [route, done] = arguments;
     fetch(route).then((r) => r.text()).then(done, (e) => done('failed: ' + e));`,
    [route],
  );
  return html.replace(/<script[\s\S]*?<\/script>/g, '').replace(/<[^>]+>/g, ' ');
}

test('a public page sent to a signed-in window gives way to the dashboard, and to sign-in with the cloud away', async (t) => {
  const { cloud, shell } = await signedInShell(t);

  // Before any script runs, the exported page holds neither the page's content nor the loader.
  for (const route of ['/about/', '/pricing/']) {
    const markup = await exportedMarkup(shell, route);
    assert.doesNotMatch(markup, /failed:/, route);
    assert.doesNotMatch(markup, /\bAbout\b|\bPricing\b|Opening sign in/, route);
  }

  // The session check answers late, so the loader stays long enough to be seen and watched.
  await cloudCall(cloud, 'POST', '/_test/rules', { body: { method: 'GET', path: '/api/v1/auth/me', delayMs: 1500, times: 1 } });
  await shell.execute(`sessionStorage.removeItem('kx-gate-seen');`);
  await shell.navigate(`${LOCAL_ORIGIN}/about/`);
  const lengthOnAbout = await shell.execute(WATCH_TEXTS);
  await screenshot(shell, 'gate-loader-1280');
  await settledAt(shell, '/dashboard/');
  await until('the dashboard content', () => shell.execute(`return document.body.innerText.includes('Dashboard') || null`));

  const seen = await shell.execute(`return JSON.parse(sessionStorage.getItem('kx-gate-seen') || '[]');`);
  assert.ok(seen.some((text) => text.includes('Opening sign in...')), `the loader was shown: ${JSON.stringify(seen)}`);
  for (const text of seen) assert.doesNotMatch(text, /\bAbout\b/, 'the about page never showed');
  assert.equal(await shell.execute('return history.length'), lengthOnAbout, 'the gate replaced its page');

  // "/home" only forwards, by replacing, to the dashboard.
  await shell.navigate(`${LOCAL_ORIGIN}/home/`);
  const lengthOnHome = await shell.execute('return history.length');
  await settledAt(shell, '/dashboard/');
  assert.equal(await shell.execute('return history.length'), lengthOnHome);

  // With the cloud out of reach the session cannot be confirmed: the gate goes to sign-in at
  // once and shows no error. (The sign-in page may then carry on to the offline dashboard on the
  // device's own session, which is its own rule.)
  await cloudCall(cloud, 'POST', '/_test/rules', { body: { path: '/api/', match: 'prefix', drop: 'before' } });
  await shell.navigate(`${LOCAL_ORIGIN}/pricing/`);
  const signIn = await waitFor(async () => {
    if (!(await shell.url()).startsWith(`${LOCAL_ORIGIN}/login/`)) return null;
    return shell.execute(`return {
      text: document.body.innerText,
      alerts: [...document.querySelectorAll('[role="alert"]')].map((a) => a.innerText.trim()).filter(Boolean),
    };`);
  }, { what: 'the sign-in page', intervalMs: 20, timeoutMs: 30000 });
  assert.doesNotMatch(signIn.text, /\bPricing\b/);
  assert.deepEqual(signIn.alerts, [], 'no error on the sign-in page');
  await cloudCall(cloud, 'DELETE', '/_test/rules');
});
