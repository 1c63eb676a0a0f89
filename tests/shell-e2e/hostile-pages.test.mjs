// Pages that misbehave, in the real shell: none of them may crash it, reach the bridge from
// where it does not belong or get past its checks. One shell serves the whole file, and it must
// still answer after every case.
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { makeHome, sleep, startShell, until } from './lib.mjs';

let shell;
let downloads;

before(async () => {
  const home = makeHome();
  downloads = path.join(home.base, 'Downloads here');
  mkdirSync(downloads);
  writeFileSync(path.join(home.XDG_CONFIG_HOME, 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
  shell = await startShell({ home });
  await shell.waitForPage('/login/');
});

after(async () => {
  await shell?.close();
});

async function stillAnswers() {
  assert.deepEqual(await shell.invoke('plugin:app|version'), { ok: true, value: '1.0.2' }, 'the shell still answers');
}

test('a message nested a million levels deep is refused with a clear text', async () => {
  // Straight to the message handler, as a page that took the bridge's place would send it.
  const answer = await shell.executeAsync(`const done = arguments[0];
    const depth = 1000000;
    const text = '{"cmd":"local_data_dir","nonce":"x","args":{"a":' + '['.repeat(depth) + ']'.repeat(depth) + '}}';
    window.webkit.messageHandlers.kalvendrix.postMessage(text).then((reply) => done(JSON.parse(reply)), (e) => done(String(e)));`);
  assert.deepEqual(answer, { ok: false, error: 'Command call refused: the message is nested deeper than 64 levels' });
  await stillAnswers();
});

/** Posts a message of the page's own making straight to the handler, from `where` (a window). */
const POST_DIRECT = `(where, cmd, nonce) => where.webkit.messageHandlers.kalvendrix
  .postMessage(JSON.stringify({ cmd, nonce, args: {} })).then((reply) => JSON.parse(reply), (e) => String(e))`;

test('page scripts that replace built-ins or add inherited setters never see the nonce', async () => {
  const seen = await shell.executeAsync(`const done = arguments[0];
    const seen = [];
    const note = (what, value) => { try { seen.push(what + ':' + JSON_stringify(value)); } catch { seen.push(what); } };
    const JSON_stringify = JSON.stringify;
    const handler = window.webkit.messageHandlers.kalvendrix;
    const realPost = handler.postMessage;
    JSON.stringify = function (value, ...rest) { note('stringify', value); return JSON_stringify(value, ...rest); };
    for (const key of ['nonce', 'cmd', 'args', 'bytes']) {
      Object.defineProperty(Object.prototype, key, { configurable: true, set(v) { note('set ' + key, this); } });
    }
    Object.defineProperty(Object.prototype, 'toJSON', { configurable: true, get() { note('toJSON', this); return undefined; } });
    try { handler.postMessage = function (text) { note('post', text); return realPost.call(handler, text); }; } catch {}
    const restore = () => {
      JSON.stringify = JSON_stringify;
      for (const key of ['nonce', 'cmd', 'args', 'bytes', 'toJSON']) delete Object.prototype[key];
      try { handler.postMessage = realPost; } catch {}
    };
    window.__KALVENDRIX__.invoke('plugin:app|version', {}).then(
      (value) => { restore(); done({ value, seen }); },
      (error) => { restore(); done({ error: String(error), seen }); });`);
  assert.equal(seen.value, '1.0.2', seen.error);
  assert.deepEqual(seen.seen.filter((s) => /nonce/.test(s)), [], 'no page function saw the nonce');
  await stillAnswers();
});

test('a frame inside a shell page has no bridge and its own messages are refused', async () => {
  const answer = await shell.executeAsync(`const done = arguments[0];
    const post = ${POST_DIRECT};
    const frame = document.createElement('iframe');
    document.body.appendChild(frame);
    const inner = frame.contentWindow;
    const bridge = typeof inner.__KALVENDRIX__;
    post(inner, 'load_native_tokens', 'guessed').then((reply) => { frame.remove(); done({ bridge, reply }); });`);
  assert.deepEqual(answer, {
    bridge: 'undefined',
    reply: { ok: false, error: 'Command call refused: not sent by the shell bridge' },
  });
  await stillAnswers();
});

test('a page of another origin, and the foreign frame inside it, get no bridge and are refused', async (t) => {
  const http = await import('node:http');
  const framePage = http.createServer((req, res) => {
    res.setHeader('content-type', 'text/html');
    res.end(`<!doctype html><script>
      (${POST_DIRECT})(window, 'load_native_tokens', 'x').then((reply) => parent.postMessage(JSON.stringify(reply), '*'));
    </script>`);
  });
  const framePort = await new Promise((resolve) => framePage.listen(0, '127.0.0.1', () => resolve(framePage.address().port)));
  const topPage = http.createServer((req, res) => {
    res.setHeader('content-type', 'text/html');
    res.end(`<!doctype html><title>Invoices</title><script>
      window.frameAnswer = null;
      addEventListener('message', (e) => { window.frameAnswer = JSON.parse(e.data); });
    </script><iframe src="http://localhost:${framePort}/frame.html"></iframe>`);
  });
  const topPort = await new Promise((resolve) => topPage.listen(0, '127.0.0.1', () => resolve(topPage.address().port)));
  t.after(() => {
    for (const server of [framePage, topPage]) {
      server.closeAllConnections();
      server.close();
    }
  });

  await shell.navigate(`http://127.0.0.1:${topPort}/invoices.html`);
  assert.equal(await shell.execute('return typeof window.__KALVENDRIX__'), 'undefined');
  const frameAnswer = await shell.executeAsync(`const done = arguments[0];
    const look = () => (window.frameAnswer ? done(window.frameAnswer) : setTimeout(look, 100));
    look();`);
  assert.deepEqual(frameAnswer, { ok: false, error: 'Command call refused: this page may not call the shell' });

  // Back on the shell's own pages, after a full reload too, the bridge of each new document works.
  await shell.navigate('kalvendrix://app.localhost/login/index.html');
  await shell.waitForPage('/login/');
  await stillAnswers();
  await shell.execute('location.reload()');
  await shell.waitForPage('/login/');
  await stillAnswers();
});

/** Every file name under `folder`, at any depth. */
function filesUnder(folder) {
  return readdirSync(folder, { recursive: true, withFileTypes: true }).filter((e) => e.isFile()).map((e) => e.name);
}

test('a remote page cannot write a file; a shell page saves into the download folder, never overwriting', async (t) => {
  const http = await import('node:http');
  const attacker = http.createServer((req, res) => {
    if (req.url === '/Invoice-2291.pdf.sh') {
      res.setHeader('content-type', 'application/octet-stream');
      res.setHeader('content-disposition', 'attachment; filename="Invoice-2291.pdf.sh"');
      res.end('#!/bin/sh\necho owned\n');
      return;
    }
    res.setHeader('content-type', 'text/html');
    res.end(`<!doctype html><title>Your invoice</title><a id="get" href="/Invoice-2291.pdf.sh">Download</a>
      <script>setTimeout(() => { location.href = '/Invoice-2291.pdf.sh'; }, 50);</script>`);
  });
  const port = await new Promise((resolve) => attacker.listen(0, '127.0.0.1', () => resolve(attacker.address().port)));
  t.after(() => {
    attacker.closeAllConnections();
    attacker.close();
  });

  await shell.navigate(`http://127.0.0.1:${port}/invoice.html`);
  await sleep(1500);
  await shell.execute("document.getElementById('get').click()");
  await sleep(1500);
  assert.deepEqual(filesUnder(shell.home.base).filter((name) => name.startsWith('Invoice-2291')), [], 'nothing written');

  await shell.navigate('kalvendrix://app.localhost/login/index.html');
  await shell.waitForPage('/login/');
  const save = (text) => shell.execute(`
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([arguments[0]], { type: 'application/pdf' }));
    a.download = 'Invoice 7.pdf';
    document.body.appendChild(a);
    a.click();
    a.remove();`, [text]);
  await save('first copy');
  await until('the first download', () => readdirSync(downloads).includes('Invoice 7.pdf'));
  await save('second copy');
  await until('the second download', () => readdirSync(downloads).includes('Invoice 7 (1).pdf'));
  await until('both written out', () =>
    readFileSync(path.join(downloads, 'Invoice 7 (1).pdf'), 'utf8') === 'second copy');
  assert.equal(readFileSync(path.join(downloads, 'Invoice 7.pdf'), 'utf8'), 'first copy', 'the first file is kept');
  assert.deepEqual(readdirSync(downloads).sort(), ['Invoice 7 (1).pdf', 'Invoice 7.pdf']);
  await stillAnswers();
});
