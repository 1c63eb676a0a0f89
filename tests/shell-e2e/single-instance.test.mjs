// One data folder, one running shell: a second start shows the first window and ends, and a
// shell that was killed leaves nothing behind that stops the next start.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { test } from 'node:test';
import { promisify } from 'node:util';
import { findWindows, launchShell, makeHome, removeHome, until } from './lib.mjs';

const run = promisify(execFile);

test('a second start raises the running window and exits 0; after a SIGKILL the next start runs at once', async (t) => {
  const home = makeHome();
  const first = await launchShell({ home });
  t.after(() => {
    first.kill();
    removeHome(home);
  });
  const id = await first.window();

  // Hidden, as a minimised window would be: the second start must bring it back.
  await run('xdotool', ['windowunmap', id]);
  await until('the window hidden', async () => (await findWindows(first.child.pid)).length === 0);

  const second = await launchShell({ home });
  const ended = await Promise.race([second.exited, new Promise((r) => setTimeout(() => r(null), 15000))]);
  assert.ok(ended, 'the second start ended by itself');
  assert.equal(ended.code, 0, ended.stderr);
  assert.deepEqual(await findWindows(first.child.pid), [id], 'the first window is shown again');
  assert.equal(first.child.exitCode, null, 'the first shell keeps running');

  first.kill('SIGKILL');
  await first.exited;
  const started = Date.now();
  const third = await launchShell({ home });
  t.after(() => third.kill());
  await third.window();
  assert.ok(Date.now() - started < 15000, 'the start after the kill did not wait for a stale lock');
  await third.closeWindow();
  const closed = await third.exited;
  assert.equal(closed.code, 0, closed.stderr);
});
