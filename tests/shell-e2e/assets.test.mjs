// The embedded pages in the real web view: their policy, where calls may come from, framing,
// and what other origins may supply.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { LOCAL_ORIGIN, ROOT, startShell, waitFor } from './lib.mjs';

const WEB_OUT = process.env.KX_WEB_OUT_DIR ?? path.join(ROOT, 'web', 'out');
const FULL = process.env.KX_FULL === '1';

/** The address the web view asks for each built page. */
function builtPageUrls() {
  const urls = [];
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (entry.name.endsWith('.html')) {
        const key = `/${path.relative(WEB_OUT, full).split(path.sep).join('/')}`;
        urls.push(LOCAL_ORIGIN + key.replace(/(^|\/)index\.html$/, '$1'));
      }
    }
  };
  walk(WEB_OUT);
  return urls.sort();
}

/** Every page in a full run; otherwise the root, the start page and an even spread. */
function pagesToCheck() {
  const all = builtPageUrls();
  const limit = 24;
  if (FULL || all.length <= limit) return all;
  const must = [`${LOCAL_ORIGIN}/`, `${LOCAL_ORIGIN}/login/`];
  const step = all.length / (limit - must.length);
  const spread = Array.from({ length: limit - must.length }, (_, i) => all[Math.floor(i * step)]);
  return [...new Set([...must, ...spread])];
}

// Writes the page's own built text (or that text with one byte added to one of its inline
// scripts) back into the page's document, which keeps the page's policy, and reports every
// policy violation and how many of the build's inline pushes ran.
const REWRITE_PAGE = `
  const [pageUrl, addOneByte, done] = arguments;
  const nav = performance.getEntriesByType('navigation')[0];
  fetch(nav && nav.name ? nav.name : pageUrl).then((r) => r.text()).then((html) => {
    const built = new DOMParser().parseFromString(html, 'text/html');
    const inline = [...built.scripts].filter((s) => !s.hasAttribute('src')).map((s) => s.textContent);
    let text = html;
    if (addOneByte) {
      // Change a script whose running can be counted: one that pushes the page's payload.
      const target = inline.find((t) => t.includes('__next_f') || t.includes('TURBOPACK')) ?? inline[0];
      const end = html.indexOf(target) + target.length;
      text = html.slice(0, end) + ';' + html.slice(end);
    }
    const pushers = inline.filter((t) => t.includes('__next_f') || t.includes('TURBOPACK')).length;
    const seen = [];
    self.__next_f = [];
    globalThis.TURBOPACK = [];
    document.open();
    document.addEventListener('securitypolicyviolation', (e) =>
      seen.push({ directive: e.violatedDirective, blocked: e.blockedURI }));
    document.write(text);
    const pushed = self.__next_f.length + globalThis.TURBOPACK.length;
    document.close();
    setTimeout(() => done({ inline: inline.length, pushers, pushed, seen }), 300);
  }, (e) => done({ error: String(e) }));`;

test('every script the build emits runs under its page policy; one byte more is blocked', async (t) => {
  const shell = await startShell();
  t.after(() => shell.close());
  await shell.waitForPage('/login/');

  for (const url of pagesToCheck()) {
    await shell.navigate(url);
    // The runtime takes the payload over from a script of its own, which a busy machine may
    // run a moment after the load event.
    const loaded = await waitFor(async () => {
      const state = await shell.execute(
        'return [document.readyState, !!self.__next_f && self.__next_f.push !== Array.prototype.push]');
      return state[0] === 'complete' && state[1] ? state : null;
    }, { timeoutMs: 10000, what: `${url}: the page's runtime to take over its payload` }).catch(() => null);
    assert.deepEqual(loaded, ['complete', true], `${url}: the page's runtime took over its payload`);

    const asBuilt = await shell.executeAsync(REWRITE_PAGE, [url, false]);
    assert.equal(asBuilt.error, undefined, url);
    assert.ok(asBuilt.inline > 0, `${url} has inline scripts`);
    assert.deepEqual(asBuilt.seen, [], `${url}: nothing the build emits is refused`);
    assert.equal(asBuilt.pushed, asBuilt.pushers, `${url}: every inline script ran`);

    await shell.navigate(url);
    const changed = await shell.executeAsync(REWRITE_PAGE, [url, true]);
    assert.equal(changed.seen.length, 1, `${url}: ${JSON.stringify(changed.seen)}`);
    assert.match(changed.seen[0].directive, /^script-src/);
    assert.equal(changed.seen[0].blocked, 'inline');
    assert.equal(changed.pushed, changed.pushers - 1, `${url}: only the changed script was held back`);
  }
});

function listen(server) {
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server.address().port)));
}

/** Ends a test server with the keep-alive connections the web view holds open. */
function stop(server) {
  server.closeAllConnections();
  return new Promise((resolve) => server.close(resolve));
}

test('calls are granted by the calling page: local pages yes, other origins no', async (t) => {
  const other = http.createServer((req, res) => {
    res.setHeader('content-type', 'text/html');
    res.end('<!doctype html><title>Sign in</title><p>a page that is not the shell\'s</p>');
  });
  const port = await listen(other);
  const shell = await startShell();
  t.after(async () => {
    await shell.close();
    await stop(other);
  });
  await shell.waitForPage('/login/');

  assert.deepEqual(await shell.invoke('plugin:app|version'), { ok: true, value: '1.0.2' });
  assert.deepEqual(await shell.invoke('plugin:webview|create_webview_window', { label: 'x' }), {
    ok: false,
    error: 'Command plugin:webview|create_webview_window not allowed by ACL',
  });

  // The same loopback server under our own page host name, under a look-alike of the
  // vendor's website and under its address: none of them is the shell's origin.
  for (const host of ['app.localhost', 'www.kalvendrix.example.localhost', '127.0.0.1']) {
    await shell.navigate(`http://${host}:${port}/login/index.html`);
    assert.equal(await shell.url(), `http://${host}:${port}/login/index.html`);
    // Such a page gets no bridge, and what it posts to the handler itself is turned away.
    assert.equal(await shell.execute('return typeof window.__KALVENDRIX__'), 'undefined', host);
    for (const cmd of ['local_data_dir', 'plugin:app|version']) {
      const answer = await shell.executeAsync(
        `const [cmd, done] = arguments;
         window.webkit.messageHandlers.kalvendrix.postMessage(JSON.stringify({ cmd, nonce: 'x', args: {} }))
           .then((reply) => done(JSON.parse(reply)), (e) => done(String(e)));`,
        [cmd],
      );
      assert.deepEqual(answer, { ok: false, error: 'Command call refused: this page may not call the shell' }, host);
    }
  }
});

// The web view does not apply frame-ancestors to answers of a custom scheme; until the window
// layer keeps its frames from showing the shell's pages, this runs as a known gap.

test('a page of the shell cannot be shown inside a frame', async (t) => {
  const shell = await startShell();
  t.after(() => shell.close());
  await shell.waitForPage('/login/');
  // A refused frame need not fire its load event, so each is looked at after a fixed wait.
  const framed = await shell.executeAsync(`
    const done = arguments[0];
    const look = (attrs) => new Promise((resolve) => {
      const f = document.createElement('iframe');
      Object.assign(f, attrs);
      document.body.appendChild(f);
      setTimeout(() => {
        let text = null;
        try { text = f.contentDocument && f.contentDocument.body ? f.contentDocument.body.textContent : ''; }
        catch { text = null; }
        resolve(text);
      }, 3000);
    });
    Promise.all([look({ src: '/login/' }), look({ srcdoc: '<p>shown in a frame</p>' })])
      .then(([page, control]) => done({ page, control }));`);
  assert.equal(framed.control, 'shown in a frame', 'the page may hold frames of its own making');
  assert.ok(!framed.page, `the sign-in page must not render in a frame: ${JSON.stringify(framed.page)?.slice(0, 80)}`);
});

test('scripts come only from the shell, while fetches may go to any https address', async (t) => {
  const dir = mkdtempSync(path.join(tmpdir(), 'kx-tls-'));
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1', '-subj', '/CN=127.0.0.1',
    '-keyout', path.join(dir, 'key.pem'), '-out', path.join(dir, 'cert.pem')], { stdio: 'ignore' });
  const tls = { key: readFileSync(path.join(dir, 'key.pem')), cert: readFileSync(path.join(dir, 'cert.pem')) };
  rmSync(dir, { recursive: true, force: true });

  // Two https servers that count the connections made to them.
  const connections = { script: 0, fetch: 0 };
  const servers = {};
  for (const name of Object.keys(connections)) {
    servers[name] = https.createServer(tls, (req, res) => res.end('self.__fromElsewhere = true;'));
    servers[name].on('connection', () => { connections[name] += 1; });
  }
  const ports = { script: await listen(servers.script), fetch: await listen(servers.fetch) };
  const shell = await startShell();
  t.after(async () => {
    await shell.close();
    await Promise.all(Object.values(servers).map(stop));
  });
  await shell.waitForPage('/login/');

  const result = await shell.executeAsync(`
    const [scriptPort, fetchPort, done] = arguments;
    const seen = [];
    document.addEventListener('securitypolicyviolation', (e) =>
      seen.push({ directive: e.violatedDirective, blocked: e.blockedURI }));
    const script = new Promise((resolve) => {
      const s = document.createElement('script');
      s.src = 'https://127.0.0.1:' + scriptPort + '/chunk.js';
      s.onload = () => resolve('loaded');
      s.onerror = () => resolve('refused');
      document.head.appendChild(s);
    });
    // The test server's certificate is not trusted, so the request fails after it connected.
    const request = fetch('https://127.0.0.1:' + fetchPort + '/api/v1/ping').then(() => 'answered', () => 'failed');
    Promise.all([script, request]).then(([s, f]) =>
      setTimeout(() => done({ script: s, fetch: f, ran: self.__fromElsewhere === true, seen }), 300));`,
  [ports.script, ports.fetch]);

  assert.equal(result.script, 'refused');
  assert.equal(result.ran, false);
  assert.deepEqual(result.seen, [{ directive: 'script-src-elem', blocked: `https://127.0.0.1:${ports.script}/chunk.js` }]);
  assert.equal(connections.script, 0, 'the refused script is never requested');
  assert.ok(connections.fetch >= 1, 'the fetch went out to the https address');
});
