// Saves and prints wait off the window's thread: the window keeps taking input meanwhile, the
// answers still come one per call and in call order, and closing waits for a save under way.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { once } from 'node:events';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import { BUILD_DIR, X11_CLOSE, childPids, findWindows, sleep, startShell, waitFor } from './lib.mjs';

const run = promisify(execFile);
const SILENT_PRINTER = process.env.KX_SILENT_PRINTER ?? path.join(BUILD_DIR, 'silent-printer');

/** A process that has ended, even if its parent has not collected it yet, is not running. */
function running(pid) {
  try {
    return !/^\d+ \(.*\) Z/.test(readFileSync(`/proc/${pid}/stat`, 'utf8'));
  } catch {
    return false;
  }
}

const base64 = (text) => Buffer.from(text).toString('base64');
const storeFile = (shell, orgId) => path.join(shell.home.XDG_DATA_HOME, 'Tessaron', orgId, 'shop.sqlite');

/** Holds the write lock of an organisation's store, as another program writing it would. */
async function holdStoreLock(file) {
  const sqlite = spawn('sqlite3', [file], { stdio: ['pipe', 'pipe', 'inherit'] });
  sqlite.stdin.write("BEGIN EXCLUSIVE;\nSELECT 'locked';\n");
  let out = '';
  sqlite.stdout.on('data', (d) => { out += d; });
  await waitFor(async () => out.includes('locked'), { what: 'the store lock' });
  return {
    async release() {
      sqlite.stdin.end('COMMIT;\n.quit\n');
      await once(sqlite, 'exit');
    },
  };
}

/** Types into a field of the page through the window and answers the slowest keystroke. */
async function typeThroughWindow(shell, keys) {
  const field = await shell.wd('POST', `/session/${shell.sessionId}/element`, { using: 'css selector', value: '#kx-probe' });
  const id = Object.values(field)[0];
  let slowest = 0;
  for (const key of keys) {
    const at = Date.now();
    await shell.wd('POST', `/session/${shell.sessionId}/element/${id}/value`, { text: key });
    slowest = Math.max(slowest, Date.now() - at);
  }
  return slowest;
}

async function addProbeField(shell) {
  await shell.execute(`const input = document.createElement('input');
    input.id = 'kx-probe';
    document.body.prepend(input);
    return true;`);
}

/** Starts a call without waiting; `settled(shell, name)` answers its outcome once there. */
async function startCall(shell, name, cmd, args) {
  await shell.execute(
    `const [name, cmd, args] = arguments;
     const calls = (window.__kxCalls ??= {});
     calls[name] = null;
     window.__KALVENDRIX__.invoke(cmd, args).then(
       (value) => (calls[name] = { ok: true, value, at: performance.now() }),
       (error) => (calls[name] = { ok: false, error: String(error), at: performance.now() }));
     return true;`,
    [name, cmd, args],
  );
}
const outcome = (shell, name) => shell.execute('return window.__kxCalls[arguments[0]]', [name]);

test('calls made in quick succession are answered once each, in call order', async (t) => {
  const shell = await startShell({ env: { DBUS_SESSION_BUS_ADDRESS: '' } });
  t.after(() => shell.close());
  await shell.waitForPage('/login/');
  const answers = await shell.executeAsync(
    `const done = arguments[arguments.length - 1];
     const [snapshots] = arguments;
     const bridge = window.__KALVENDRIX__;
     const order = [];
     const calls = [];
     snapshots.forEach((data, i) => {
       const steps = [
         ['save_shop_db', { orgId: 'org-order', dataBase64: data }],
         ['load_shop_db', { orgId: 'org-order' }],
         ['print_raw_tcp', { host: '127.0.0.1', port: 70000, dataBase64: '' }],
         ['list_shop_orgs', {}],
       ];
       for (const [cmd, args] of steps) {
         const n = calls.length;
         calls.push(bridge.invoke(cmd, args).then((value) => order.push([n, cmd, value]), (error) => order.push([n, cmd, 'refused: ' + error])));
       }
     });
     Promise.all(calls).then(() => done(order));`,
    [Array.from({ length: 10 }, (_, i) => base64(`{"version":1,"orgId":"org-order","n":${i}}`))],
  );
  assert.equal(answers.length, 40);
  answers.forEach(([n], i) => assert.equal(n, i, `answer ${i} was for call ${n}`));
  // Each load sees the save called just before it, never a later one.
  for (let i = 0; i < 10; i += 1) {
    assert.equal(answers[i * 4 + 1][2], base64(`{"version":1,"orgId":"org-order","n":${i}}`));
    assert.match(answers[i * 4 + 2][2], /^refused: invalid args `port`/);
  }
});

test('a save waiting on a locked store and a print to a silent printer leave the window taking input', async (t) => {
  const shell = await startShell({ env: { DBUS_SESSION_BUS_ADDRESS: '' } });
  t.after(() => shell.close());
  await shell.waitForPage('/login/');
  await addProbeField(shell);
  assert.equal((await shell.invoke('save_shop_db', { orgId: 'org-wait', dataBase64: base64('{"n":0}') })).ok, true);

  // The save waits for the lock (the store's busy time-out is 5 s); the window does not.
  const lock = await holdStoreLock(storeFile(shell, 'org-wait'));
  await startCall(shell, 'save', 'save_shop_db', { orgId: 'org-wait', dataBase64: base64('{"n":1}') });
  const slowestKey = await typeThroughWindow(shell, ['1', '2', '3', '4', '5']);
  assert.equal(await outcome(shell, 'save'), null, 'the save was still waiting while the keys went in');
  await lock.release();
  const saved = await waitFor(() => outcome(shell, 'save'), { what: 'the save' });
  assert.equal(saved.ok, true, saved.error);
  assert.equal(await shell.execute("return document.getElementById('kx-probe').value"), '12345');
  assert.ok(slowestKey < 1500, `a keystroke took ${slowestKey} ms during the save`);
  assert.deepEqual(await shell.invoke('load_shop_db', { orgId: 'org-wait' }), { ok: true, value: base64('{"n":1}') });

  // A printer address that never answers: the print gives up after its 15 s, the page meanwhile
  // goes on (typing, its own timers) and the answer is the connection's time-out.
  const printer = spawn(SILENT_PRINTER, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  t.after(() => printer.stdin.end());
  const [portLine] = await once(printer.stdout, 'data');
  const port = Number(String(portLine).trim());
  const started = Date.now();
  await startCall(shell, 'print', 'print_raw_tcp', { host: '127.0.0.1', port, dataBase64: base64('\x1b@Total 120.00\n') });
  const slowestDuringPrint = await typeThroughWindow(shell, ['a', 'b', 'c', 'd', 'e', 'f']);
  const ticks = await shell.executeAsync(`const done = arguments[0];
    let n = 0;
    const clock = setInterval(() => { n += 1; }, 50);
    setTimeout(() => { clearInterval(clock); done(n); }, 2000);`);
  assert.equal(await outcome(shell, 'print'), null, 'the print was still waiting');
  assert.ok(slowestDuringPrint < 1500, `a keystroke took ${slowestDuringPrint} ms during the print`);
  assert.ok(ticks >= 20, `the page's clock ticked ${ticks} times in 2 s`);
  const printed = await waitFor(() => outcome(shell, 'print'), { what: 'the print', timeoutMs: 30000 });
  assert.deepEqual({ ok: printed.ok, error: printed.error }, { ok: false, error: 'TCP connect failed: Connection timed out' });
  assert.ok(Date.now() - started >= 14000, `the print gave up after ${Date.now() - started} ms`);
  assert.equal(await shell.execute("return document.getElementById('kx-probe').value"), '12345abcdef');
});

test('closing waits for a save still being written after the page ran out of time', async (t) => {
  const shell = await startShell({ env: { DBUS_SESSION_BUS_ADDRESS: '' } });
  t.after(() => shell.close({ keepHome: false }));
  await shell.waitForPage('/login/');
  assert.equal((await shell.invoke('save_shop_db', { orgId: 'org-close', dataBase64: base64('{"n":0}') })).ok, true);
  const lock = await holdStoreLock(storeFile(shell, 'org-close'));
  const last = base64('{"version":1,"orgId":"org-close","n":2}');
  // The page saves 3 s into the close; the store stays locked until 6.5 s, past the window's
  // 5 s limit, so the window is gone while the save waits.
  await shell.execute(
    `const data = arguments[0];
     window.__kxFlushShopSnapshots = () => new Promise((resolve) => setTimeout(() => {
       window.__KALVENDRIX__.invoke('save_shop_db', { orgId: 'org-close', dataBase64: data }).then(resolve, resolve);
     }, 3000));
     return null;`,
    [last],
  );
  const [shellPid] = await childPids(shell.driverPid);
  const id = await shell.window();
  const started = Date.now();
  await run(X11_CLOSE, [id]);
  const released = sleep(6500).then(() => lock.release());
  await waitFor(async () => !(await findWindows()).includes(id), { what: 'the window to close', timeoutMs: 15000 });
  const closedAt = Date.now() - started;
  await waitFor(async () => !running(shellPid), { what: 'the shell to exit', timeoutMs: 20000 });
  const exitedAt = Date.now() - started;
  await released;
  assert.ok(closedAt < 6400, `the window closed after ${closedAt} ms`);
  assert.ok(exitedAt >= 6400, `the shell exited after ${exitedAt} ms, before the save could finish`);
  const { base: _base, ...xdg } = shell.home;
  const { stdout } = await run(path.join(BUILD_DIR, 'tools', 'shell-invoke'), ['load_shop_db', JSON.stringify({ orgId: 'org-close' })], {
    env: { ...process.env, ...xdg, DBUS_SESSION_BUS_ADDRESS: '' },
  });
  assert.equal(JSON.parse(stdout), last);
});
