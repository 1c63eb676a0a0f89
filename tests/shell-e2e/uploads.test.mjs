// Long arguments of the shell's own pages travel as request bodies over the page scheme. In
// the real shell: they arrive whole, the calls keep their order across both ways in, and an
// upload not made by the page's own bridge is refused.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { LOCAL_ORIGIN, startShell } from './lib.mjs';

let shell;

before(async () => {
  shell = await startShell();
  await shell.waitForPage('/login/');
});

after(async () => {
  await shell?.close();
});

test('a long argument arrives whole as an upload, and the calls after it answer after it', async () => {
  const result = await shell.executeAsync(`const done = arguments[0];
    const bridge = window.__KALVENDRIX__;
    const seen = [];
    const uploads = [];
    const realFetch = window.fetch;
    // Only watched: the bridge took its own fetch before any page script ran.
    window.fetch = (...a) => { if (String(a[0]).includes('.kx-upload')) uploads.push(a[0]); return realFetch(...a); };
    const bytes = new Uint8Array(3 * 1024 * 1024 + 1);
    for (let i = 0; i < bytes.length; i += 1) bytes[i] = (i * 7919) & 0xff;
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    const dataBase64 = btoa(binary);
    const calls = [
      bridge.invoke('save_shop_db', { orgId: 'org-up', dataBase64 }).then(() => seen.push('save')),
      bridge.invoke('local_data_dir', {}).then(() => seen.push('dir')),
      bridge.invoke('load_shop_db', { orgId: 'org-up' }).then((v) => { seen.push('load'); return v; }),
    ];
    Promise.all(calls).then(([, , loaded]) => {
      window.fetch = realFetch;
      done({ seen, same: loaded === dataBase64, length: loaded.length, origin: location.origin, uploads });
    }, (e) => done({ error: String(e) }));`);
  assert.deepEqual(result.seen, ['save', 'dir', 'load'], JSON.stringify(result));
  assert.equal(result.same, true, `the snapshot came back as sent (${result.length} characters)`);
  assert.equal(result.origin, LOCAL_ORIGIN);
  assert.deepEqual(result.uploads, [], 'the page cannot see or replace the bridge\'s uploads');
});

test('uploads that do not come from the page\'s bridge are refused', async () => {
  const cases = await shell.executeAsync(`const done = arguments[0];
    const post = (query, method = 'POST') => fetch('${LOCAL_ORIGIN}/.kx-upload' + query, { method, body: method === 'POST' ? 'QUJD' : undefined })
      .then((r) => 'answered ' + r.status, () => 'refused');
    Promise.all([post('?nonce=not-the-nonce&ticket=1'), post('?ticket=1'), post('?nonce=&ticket=x'), post('', 'GET')])
      .then(done);`);
  assert.deepEqual(cases, ['refused', 'refused', 'refused', 'refused']);

  // A message naming an upload with a ticket that is not one is refused at once; one naming an
  // argument twice, too.
  const direct = await shell.executeAsync(`const done = arguments[0];
    const send = (m) => window.webkit.messageHandlers.kalvendrix.postMessage(JSON.stringify(m)).then((r) => JSON.parse(r).error);
    Promise.all([
      send({ cmd: 'local_data_dir', nonce: 'x', args: {}, attached: ['a'], uploads: ['1'] }),
    ]).then(done);`);
  assert.deepEqual(direct, ['Command call refused: not sent by the shell bridge']);
  assert.deepEqual(await shell.invoke('plugin:app|version'), { ok: true, value: '1.0.2' }, 'the shell still answers');
});
