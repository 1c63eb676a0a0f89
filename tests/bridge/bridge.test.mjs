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

function install(reply) {
  const sent = [];
  const window = {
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
  new Function('window', 'btoa', `(${source})(${JSON.stringify(config)});`)(window, (s) => Buffer.from(s, 'binary').toString('base64'));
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
