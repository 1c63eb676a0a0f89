import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startShell, sleep, LOCAL_ORIGIN } from './lib.mjs';

async function waitForUrl(shell, expected, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  let last;
  while (Date.now() < deadline) {
    last = await shell.url().catch(() => last);
    if (last === expected && (await shell.execute('return document.readyState').catch(() => '')) === 'complete') return;
    await sleep(100);
  }
  assert.fail(`window is at ${last}, expected ${expected}`);
}

test('page paths open built-in pages of the local origin in the real window', async (t) => {
  const shell = await startShell();
  t.after(() => shell.close());
  await shell.waitForPage('/login/');

  const cases = [
    { path: '/index.html', url: `${LOCAL_ORIGIN}/` },
    { path: '///login\\index.html?from=nav&q=rice bag', url: `${LOCAL_ORIGIN}/login/index.html?from=nav&q=rice%20bag` },
    { path: 'index.html', url: `${LOCAL_ORIGIN}/` },
    { path: '?welcome=1', url: `${LOCAL_ORIGIN}/?welcome=1` },
    { path: '\\login\\index.html', url: `${LOCAL_ORIGIN}/login/index.html` },
  ];
  for (const { path, url } of cases) {
    const answer = await shell.invoke('navigate_bundled_path', { path });
    assert.deepEqual(answer, { ok: true, value: null }, path);
    await waitForUrl(shell, url);
    // The new document sees the address it was opened with.
    assert.equal(await shell.execute('return location.href'), url, path);
  }
  assert.equal(await shell.execute('return location.search'), '');

  // Refusals answer a sentence and leave the window where it is.
  const here = await shell.url();
  const refusals = [
    { path: '', error: /^Empty path$/ },
    { path: '///', error: /^Empty path$/ },
    { path: '\\\\example.com\\x', error: /^Not a page of the application: / },
    { path: 'https://example.com/', error: /^Not a page of the application: / },
  ];
  for (const { path, error } of refusals) {
    const answer = await shell.invoke('navigate_bundled_path', { path });
    assert.equal(answer.ok, false, path);
    assert.match(answer.error, error, path);
  }
  await sleep(300);
  assert.equal(await shell.url(), here);
});
