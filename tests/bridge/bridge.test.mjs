// The bridge script runs in every page; here it runs against a fake message handler, so its
// message format and its answers can be checked without a window.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const source = readFileSync(path.resolve(here, '../../shell/platform/bridge.js'), 'utf8');
const config = { globalNames: ['__A__', '__B__'], handler: 'kx', nonce: 'n0nce' };

function install(reply, page = {}) {
  const sent = [];
  const window = {
    ...page,
    webkit: {
      messageHandlers: {
        kx: {
          postMessage: (posted) => {
            // A message with byte arguments is [text, bytes...]; the text alone otherwise.
            const message = typeof posted === 'string' ? JSON.parse(posted) : { ...JSON.parse(posted[0]), attachments: posted.slice(1) };
            sent.push(message);
            return Promise.resolve(reply(message));
          },
        },
      },
    },
  };
  // The shell wraps the file as "(function ...)(config)"; do the same.
  new Function('window', 'btoa', `(${source})(${JSON.stringify({ ...config, ...page.config })});`)(window, (s) => Buffer.from(s, 'binary').toString('base64'));
  // The first message opens the document's channel: the shell's key and the document's nonce.
  const opening = sent.shift();
  assert.equal(opening.open, 'n0nce');
  assert.match(opening.nonce, /^[0-9a-f]{32}$/);
  return { window, sent, nonce: opening.nonce };
}

test('invoke sends the command, its arguments and the nonce, and resolves with the value', async () => {
  const { window, sent, nonce } = install(() => JSON.stringify({ ok: true, value: { path: '/x' } }));
  assert.deepEqual(await window.__A__.invoke('persist_shop_db', { orgId: 'o1' }), { path: '/x' });
  assert.deepEqual(sent, [{ cmd: 'persist_shop_db', nonce, args: { orgId: 'o1' } }]);
  assert.notEqual(install(() => '{}').nonce, nonce, 'every document has a nonce of its own');
  assert.equal(window.__A__, window.__B__);
});

test('a refusal rejects with the plain text', async () => {
  const { window } = install(() => JSON.stringify({ ok: false, error: 'Command x not allowed by ACL' }));
  await assert.rejects(window.__A__.invoke('x'), (e) => e === 'Command x not allowed by ACL');
});

test('byte payloads travel as Base64 and missing arguments as an empty object', async () => {
  const { window, sent, nonce } = install(() => JSON.stringify({ ok: true, value: null }));
  await window.__A__.invoke('print_raw_tcp', new Uint8Array([0x1b, 0x40, 0xff]));
  await window.__A__.invoke('list_printers');
  assert.deepEqual(sent[0], { cmd: 'print_raw_tcp', nonce, bytes: 'G0D/' });
  assert.deepEqual(sent[1], { cmd: 'list_printers', nonce, args: {} });
});

test('long text arguments travel beside the text, named in order; short ones stay in it', async () => {
  const { window, sent, nonce } = install(() => JSON.stringify({ ok: true, value: null }));
  const snapshot = 'QUJD'.repeat(16384);
  const other = 'x'.repeat(70000);
  const args = { orgId: 'o1', dataBase64: snapshot, note: 'y'.repeat(65535), extra: other };
  await window.__A__.invoke('save_shop_db', args);
  await window.__A__.invoke('save_shop_db', { orgId: 'o1', dataBase64: 'QUJD' });
  assert.deepEqual(sent[0], {
    cmd: 'save_shop_db', nonce, args: { orgId: 'o1', note: 'y'.repeat(65535) }, attached: ['dataBase64', 'extra'],
    attachments: [snapshot, other],
  });
  assert.deepEqual(sent[1], { cmd: 'save_shop_db', nonce, args: { orgId: 'o1', dataBase64: 'QUJD' } });
  assert.equal(args.dataBase64, snapshot, 'the caller keeps its arguments');
});

test('the bridge object cannot be replaced by a page script', () => {
  const { window } = install(() => '{}');
  const before = window.__A__;
  assert.throws(() => { 'use strict'; window.__A__ = {}; });
  assert.throws(() => { before.invoke = () => 1; });
  assert.equal(window.__A__, before);
});

test('on the shell\'s own pages long texts are uploaded, the message naming each by its ticket', async () => {
  const posts = [];
  const page = {
    location: { origin: 'kx://app.localhost' },
    fetch: (url, init) => { posts.push({ url, ...init }); return Promise.resolve({ status: 204 }); },
    config: { localOrigin: 'kx://app.localhost', uploadUrl: 'kx://app.localhost/.up' },
  };
  const { window, sent, nonce } = install(() => JSON.stringify({ ok: true, value: 7 }), page);
  const snapshot = 'QUJD'.repeat(16384);
  assert.equal(await window.__A__.invoke('save_shop_db', { orgId: 'o1', dataBase64: snapshot, extra: 'x'.repeat(70000) }), 7);
  await window.__A__.invoke('save_shop_db', { orgId: 'o1', dataBase64: snapshot });
  await window.__A__.invoke('list_printers');
  assert.deepEqual(sent, [
    { cmd: 'save_shop_db', nonce, args: { orgId: 'o1' }, attached: ['dataBase64', 'extra'], uploads: ['1', '2'] },
    { cmd: 'save_shop_db', nonce, args: { orgId: 'o1' }, attached: ['dataBase64'], uploads: ['3'] },
    { cmd: 'list_printers', nonce, args: {} },
  ]);
  assert.deepEqual(posts.map((p) => [p.url, p.method, p.body.length]), [
    [`kx://app.localhost/.up?nonce=${nonce}&ticket=1`, 'POST', snapshot.length],
    [`kx://app.localhost/.up?nonce=${nonce}&ticket=2`, 'POST', 70000],
    [`kx://app.localhost/.up?nonce=${nonce}&ticket=3`, 'POST', snapshot.length],
  ]);
  assert.equal(posts[0].body, snapshot);
  assert.equal(posts[0].credentials, 'omit');

  // Elsewhere (a granted website) the long texts still travel beside the message.
  const away = install(() => JSON.stringify({ ok: true, value: null }), { ...page, location: { origin: 'https://example.test' } });
  await away.window.__A__.invoke('save_shop_db', { orgId: 'o1', dataBase64: snapshot });
  assert.deepEqual(away.sent[0].attachments, [snapshot]);
  assert.equal(posts.length, 3);
});
