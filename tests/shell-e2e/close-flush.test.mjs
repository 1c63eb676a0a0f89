// Closing the window gives the page a bounded moment to save the shop data it still holds.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import path from 'node:path';
import { promisify } from 'node:util';
import { BUILD_DIR, X11_CLOSE, findWindows, sleep, startShell } from './lib.mjs';

const run = promisify(execFile);

async function loadStored(home, orgId) {
  const { base: _base, ...xdg } = home;
  const { stdout } = await run(path.join(BUILD_DIR, 'tools', 'shell-invoke'), ['load_shop_db', JSON.stringify({ orgId })], {
    env: { ...process.env, ...xdg, DBUS_SESSION_BUS_ADDRESS: '' },
  });
  return JSON.parse(stdout);
}

async function closeAndWait(shell, limitMs) {
  const id = await shell.window();
  const started = Date.now();
  await run(X11_CLOSE, [id]);
  // Gone means absent from two searches in a row: one search can miss a window that is there.
  let absent = 0;
  let goneAt = 0;
  while (absent < 2) {
    if (Date.now() - started > limitMs) throw new Error('the window did not close');
    if ((await findWindows()).includes(id)) {
      absent = 0;
    } else {
      if (absent === 0) goneAt = Date.now();
      absent += 1;
    }
    await sleep(100);
  }
  return goneAt - started;
}

test('a save the page still holds is written before the window closes', async (t) => {
  const shell = await startShell({ env: { DBUS_SESSION_BUS_ADDRESS: '' } });
  t.after(() => shell.close({ keepHome: false }));
  await shell.waitForPage('/login/');
  const snapshot = Buffer.from('{"version":1,"orgId":"org-close"}').toString('base64');
  // A page whose pending save needs a second to finish.
  await shell.execute(
    `const data = arguments[0];
     window.__kxFlushShopSnapshots = () => new Promise((resolve) => setTimeout(() => {
       window.__KALVENDRIX__.invoke('save_shop_db', { orgId: 'org-close', dataBase64: data }).then(resolve, resolve);
     }, 1000));
     return null;`,
    [snapshot],
  );
  const took = await closeAndWait(shell, 10000);
  assert.ok(took >= 900, `closed after ${took} ms, before the save`);
  assert.equal(await loadStored(shell.home, 'org-close'), snapshot);
});

test('a page that never finishes saving does not keep the window open', async (t) => {
  const shell = await startShell({ env: { DBUS_SESSION_BUS_ADDRESS: '' } });
  t.after(() => shell.close());
  await shell.waitForPage('/login/');
  await shell.execute('window.__kxFlushShopSnapshots = () => new Promise(() => {}); return null;');
  const took = await closeAndWait(shell, 15000);
  assert.ok(took < 12000, `closed after ${took} ms`);
});
