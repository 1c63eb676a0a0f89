import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync, chmodSync, existsSync } from 'node:fs';
import path from 'node:path';
import { launchShell, removeHome, startShell, windowGeometry, sleep, LOCAL_ORIGIN, SHELL_BINARY } from './lib.mjs';

test('the shell opens its window on the sign-in page and answers page calls', async (t) => {
  const shell = await startShell();
  t.after(() => shell.close());

  const url = await shell.waitForPage('/login/');
  assert.equal(url, `${LOCAL_ORIGIN}/login/index.html`);

  const geometry = await windowGeometry(await shell.window());
  assert.deepEqual(geometry, { width: 1280, height: 800, minWidth: 1024, minHeight: 680 });

  const ua = await shell.execute('return navigator.userAgent');
  assert.ok(ua.endsWith('KalvendrixNative/Windows'), ua);
  assert.equal(ua.length, 136);

  const dataDir = await shell.invoke('local_data_dir', { unused: true });
  assert.deepEqual(dataDir, { ok: true, value: `${shell.home.XDG_DATA_HOME}/Tessaron` });

  const refused = await shell.invoke('print_raw_tcp', { host: '127.0.0.1', port: 70000, dataBase64: '' });
  assert.deepEqual(refused, {
    ok: false,
    error: 'invalid args `port` for command `print_raw_tcp`: invalid value: integer `70000`, expected u16',
  });

  assert.equal(await shell.execute('return window.__KALVENDRIX__ === window.__KALVENDRIX_INTERNALS__'), true);

  // A message that does not come through the bridge (as from a framed page) is turned away.
  const direct = await shell.executeAsync(
    `const done = arguments[0];
     window.webkit.messageHandlers.kalvendrix.postMessage(JSON.stringify({ cmd: 'local_data_dir', args: {} }))
       .then((reply) => done(JSON.parse(reply)));`,
  );
  assert.equal(direct.ok, false);
});

test('closing the window ends the process with code 0', async () => {
  const proc = await launchShell();
  try {
    await proc.window();
    await proc.closeWindow();
    const { code, signal } = await proc.exited;
    assert.equal(signal, null);
    assert.equal(code, 0);
  } finally {
    proc.kill();
    removeHome(proc.home);
  }
});

test('start-up failures exit with 101 and say why', async () => {
  const cases = [
    { fault: 'thread', message: /^unable to create thread with 8MiB stack: / },
    { fault: 'context', message: /generated application context failed during its creation/ },
    { fault: 'build', message: /error while running the application/ },
  ];
  for (const { fault, message } of cases) {
    const proc = await launchShell({ env: { KALVENDRIX_TEST_FAULT: fault } });
    const { code, stderr } = await proc.exited;
    removeHome(proc.home);
    assert.equal(code, 101, fault);
    assert.match(stderr, message, fault);
  }
});

test('an exit asked for by a page ends the process with its code', async (t) => {
  // The driver starts this wrapper, which records how the shell ended.
  const probe = await startShell();
  const wrapper = path.join(probe.home.base, 'shell-wrapper.sh');
  const record = path.join(probe.home.base, 'exit-code');
  await probe.close({ keepHome: true });
  writeFileSync(wrapper, `#!/bin/sh\n"${SHELL_BINARY}" "$@"\necho $? > "${record}"\n`);
  chmodSync(wrapper, 0o755);

  const shell = await startShell({ home: probe.home, binary: wrapper });
  t.after(() => shell.close());
  await shell.waitForPage('/login/');
  // The session may end before the driver hears back; the record is what counts.
  await shell.execute(`window.__KALVENDRIX__.invoke('plugin:process|exit', { code: 3 }).catch(() => {}); return null;`)
    .catch(() => {});
  for (let i = 0; i < 100 && !existsSync(record); i++) await sleep(100);
  assert.equal(readFileSync(record, 'utf8').trim(), '3');
});
