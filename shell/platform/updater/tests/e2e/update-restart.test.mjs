// The update facility inside the real shell: a copy of the shell in a temporary folder is
// updated from a loopback https update server through the page bridge, and the restart runs
// the newly installed file. A new window the page opens goes to the desktop's browser.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:https';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { BUILD_DIR, SHELL_BINARY, makeHome, sleep, startShell, until } from '../../../../../tests/shell-e2e/lib.mjs';
import { homeWithBrowser } from '../../../../../tests/shell-e2e/desktopHome.mjs';

const SIGN_TOOL = path.join(BUILD_DIR, 'shell', 'platform', 'updater', 'kx-update-sign');

async function waitForFile(file, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (existsSync(file) && readFileSync(file, 'utf8').trim() !== '') return readFileSync(file, 'utf8').trim();
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${file}`);
}

let work;
let server;
let origin;
const served = new Map();
const requested = [];

before(async () => {
  work = mkdtempSync(path.join(tmpdir(), 'kx-update-e2e-'));
  execFileSync('openssl', [
    'req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-days', '1',
    '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1',
    '-keyout', path.join(work, 'key.pem'), '-out', path.join(work, 'cert.pem'),
  ], { stdio: 'ignore' });
  server = createServer({ key: readFileSync(path.join(work, 'key.pem')), cert: readFileSync(path.join(work, 'cert.pem')) }, (req, res) => {
    requested.push(req.url);
    const answer = served.get(req.url);
    if (!answer) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(answer.status, { 'content-type': answer.type });
    res.end(answer.body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `https://127.0.0.1:${server.address().port}`;
});

after(() => {
  server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

test('a signed build replaces the copy of the shell and the restart runs it', async () => {
  const appFolder = path.join(work, 'app');
  mkdirSync(appFolder);
  const installed = path.join(appFolder, 'kalvendrix');
  copyFileSync(SHELL_BINARY, installed);
  chmodSync(installed, 0o755);

  const publicKey = execFileSync(SIGN_TOOL, ['keygen', path.join(work, 'release.key')], { encoding: 'utf8' }).trim();
  // The next build only tells that it was started, and from which file.
  const marker = path.join(work, 'started-by-restart');
  const nextBuild = Buffer.from(`#!/bin/sh\nprintf '%s' "$0" > '${marker}'\n`);
  writeFileSync(path.join(work, 'next-build'), nextBuild);
  // The answer the update server gives, as the release tooling makes it: the build's signature
  // and the signed manifest that binds version, system, processor and the build's digest.
  const offer = execFileSync(SIGN_TOOL, [
    'offer', path.join(work, 'release.key'), path.join(work, 'next-build'), '1.0.3', 'linux', 'x86_64',
    `${origin}/builds/kalvendrix-1.0.3`, 'Next',
  ], { encoding: 'utf8' }).trim();
  served.set('/api/desktop-updates/linux/x86_64/1.0.2', { status: 200, type: 'application/json', body: offer });
  served.set('/builds/kalvendrix-1.0.3', { status: 200, type: 'application/octet-stream', body: nextBuild });

  const home = makeHome();
  const shell = await startShell({
    home,
    binary: installed,
    env: {
      KALVENDRIX_UPDATE_ENDPOINT: `${origin}/api/desktop-updates/{{target}}/{{arch}}/{{current_version}}`,
      KALVENDRIX_UPDATE_PUBKEY: publicKey,
      KALVENDRIX_CLOUD_CERT: path.join(work, 'cert.pem'),
    },
  });
  try {
    await shell.waitForPage('/login');
    const checked = await shell.invoke('plugin:updater|check');
    assert.equal(checked.ok, true, checked.error);
    assert.equal(checked.value.version, '1.0.3');
    assert.equal(checked.value.currentVersion, '1.0.2');

    const done = await shell.invoke('plugin:updater|download_and_install');
    assert.deepEqual(done, { ok: true, value: null });
    assert.deepEqual(readFileSync(installed), nextBuild);

    // The answer may not come back: the window goes as the program starts afresh.
    await shell.invoke('plugin:process|restart').catch(() => undefined);
    assert.equal(await waitForFile(marker), installed);
  } finally {
    await shell.close();
  }
});

test('a shell page sends new windows and outside links to the desktop browser, after a click only', async () => {
  // A desktop browser of our own: it writes down every address it is given.
  const { home, opened } = homeWithBrowser();

  const shell = await startShell({ home });
  try {
    await shell.waitForPage('/login');
    const download = 'https://127.0.0.2:8443/downloads/kalvendrix-setup.exe?v=1.0.3';
    const help = 'https://127.0.0.3/help/printers';
    // On its own a page sends the desktop nowhere: no window, no link followed out.
    await shell.execute(`window.open(arguments[0], '_blank', 'noopener,noreferrer');
                         const a = document.createElement('a'); a.href = arguments[1]; document.body.appendChild(a); a.click();`,
      [download, help]);
    await sleep(1000);
    assert.equal(existsSync(opened), false, 'nothing opened without the user');

    // After the user's click it does: a new window, and a link to an address outside the shell.
    await shell.execute(`for (const [id, action] of [['kx-open', () => {
        window.open('file:///etc/passwd', '_blank', 'noopener,noreferrer');
        window.open(arguments[0], '_blank', 'noopener,noreferrer');
      }], ['kx-link', null]]) {
        const el = document.createElement(action ? 'button' : 'a');
        el.id = id;
        el.textContent = id;
        if (action) el.onclick = action; else el.href = arguments[1];
        el.style.cssText = 'position:fixed;z-index:99999;left:10px;top:' + (action ? 10 : 60) + 'px;font-size:30px';
        document.body.appendChild(el);
      }`, [download, help]);
    const click = async (css) => {
      const found = await shell.wd('POST', `/session/${shell.sessionId}/element`, { using: 'css selector', value: css });
      await shell.wd('POST', `/session/${shell.sessionId}/element/${Object.values(found)[0]}/click`, {});
    };
    await click('#kx-open');
    assert.equal(await waitForFile(opened), download);
    await click('#kx-link');
    await until('the link in the browser', () => readFileSync(opened, 'utf8').split('\n').includes(help));
    // A script sending the window elsewhere after the click (a chat link opened "here") goes out too.
    const chat = 'https://wa.me/919876543210?text=Bill%20%231';
    await shell.execute(`const b = document.createElement('button'); b.id = 'kx-go'; b.textContent = 'kx-go';
      b.onclick = () => location.assign(arguments[0]);
      b.style.cssText = 'position:fixed;z-index:99999;left:10px;top:110px;font-size:30px'; document.body.appendChild(b);`, [chat]);
    await click('#kx-go');
    await until('the chat in the browser', () => readFileSync(opened, 'utf8').split('\n').includes(chat));
    await sleep(500);
    assert.equal(readFileSync(opened, 'utf8'), `${download}\n${help}\n${chat}\n`);
    assert.match(await shell.url(), /^kalvendrix:\/\/app\.localhost\/login/);
  } finally {
    await shell.close();
  }
});
