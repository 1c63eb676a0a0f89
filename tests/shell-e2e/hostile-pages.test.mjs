// Pages that misbehave, in the real shell: none of them may crash it, reach the bridge from
// where it does not belong or get past its checks. One shell serves the whole file, and it must
// still answer after every case.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startShell } from './lib.mjs';

let shell;

before(async () => {
  shell = await startShell();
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
