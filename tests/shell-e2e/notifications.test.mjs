// The page reaches the shell's notification plugin through the bridge; on a desktop without a
// notification service the calls still answer at once and nothing fails.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeHome, startShell } from './lib.mjs';

test('desktop notification calls from the page on a desktop without a notification service', async (t) => {
  const home = makeHome();
  // No session bus: neither an address nor a bus socket in the runtime folder.
  const shell = await startShell({ home, env: { DBUS_SESSION_BUS_ADDRESS: '', XDG_RUNTIME_DIR: home.TMPDIR } });
  t.after(() => shell.close());
  await shell.waitForPage('/login/');

  const cases = [
    ['plugin:notification|is_permission_granted', {}, { ok: true, value: true }],
    ['plugin:notification|request_permission', {}, { ok: true, value: 'granted' }],
    ['plugin:notification|notify', { title: 'Low stock: Toor Dal 1 kg', body: 'Only 3 left.' }, { ok: true, value: null }],
    ['plugin:notification|notify', { body: 'no title' }, { ok: false, error: 'Notification title missing' }],
    ['plugin:notification|get_active', {}, { ok: true, value: [] }],
  ];
  for (const [cmd, args, expected] of cases) {
    const started = Date.now();
    assert.deepEqual(await shell.invoke(cmd, args), expected, cmd);
    assert.ok(Date.now() - started < 3000, `${cmd} answered at once`);
  }
});
