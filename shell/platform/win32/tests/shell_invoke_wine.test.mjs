// shell-invoke.exe under wine: the store and token commands against the prefix's roaming
// folder, raw TCP to a listener on this side, the spooler and the PowerShell paths.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, readFileSync, readdirSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { join } from 'node:path';

const WINE = process.env.KX_WINE;
const TOOL = process.env.KX_SHELL_INVOKE;
const PREFIX = process.env.WINEPREFIX;
assert.ok(WINE && TOOL && PREFIX, 'KX_WINE, KX_SHELL_INVOKE and WINEPREFIX must be set');

// One call of the tool: its answer line (CRLF-ended on Windows) and whether it answered a value.
function invoke(name, args) {
  return new Promise((resolve, reject) => {
    const argv = [TOOL, name];
    if (args !== undefined) argv.push('-');
    const child = spawn(WINE, argv, { stdio: ['pipe', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    child.stdout.on('data', (d) => (out += d));
    child.stderr.on('data', (d) => (err += d));
    child.on('error', reject);
    child.on('close', (code) => resolve({ code, line: out.replace(/\r?\n$/, ''), err }));
    child.stdin.end(args === undefined ? '' : JSON.stringify(args));
  });
}

async function value(name, args) {
  const r = await invoke(name, args);
  assert.equal(r.code, 0, `${name} failed: ${r.line} ${r.err}`);
  return JSON.parse(r.line);
}

async function failure(name, args) {
  const r = await invoke(name, args);
  assert.equal(r.code, 1, `${name} answered ${r.line}`);
  return r.line;
}

// "C:\users\root\AppData\Roaming\Tessaron" as a path of this side.
function hostPath(windowsPath) {
  const m = /^([A-Za-z]):\\(.*)$/.exec(windowsPath);
  assert.ok(m, `not a drive path: ${windowsPath}`);
  return join(PREFIX, `drive_${m[1].toLowerCase()}`, ...m[2].split('\\'));
}

const dataDir = hostPath(await value('local_data_dir'));

test('the data folder is Tessaron in the roaming application-data folder', () => {
  assert.match(dataDir, /[\\/]AppData[\\/]Roaming[\\/]Tessaron$/);
});

test('identifiers that are no plain folder name are refused before any folder is made', async () => {
  rmSync(dataDir, { recursive: true, force: true });
  for (const orgId of ['..', 'a/b', 'a\\b', 'c:', '.', '']) {
    for (const name of ['save_shop_db', 'load_shop_db', 'persist_shop_db']) {
      const args = name === 'save_shop_db' ? { orgId, dataBase64: 'e30=' } : { orgId };
      assert.equal(await failure(name, args), 'Invalid organisation id', `${name} ${orgId}`);
    }
  }
  assert.equal(existsSync(dataDir), false);
});

test('a shop snapshot is saved protected and loaded back', async () => {
  const snapshot = Buffer.from(JSON.stringify({ shop: 'Sharma Stores', note: 'शर्मा' })).toString('base64');
  const saved = await value('save_shop_db', { orgId: 'org-win', dataBase64: snapshot });
  assert.equal(hostPath(saved.path), join(dataDir, 'org-win', 'shop.db'));
  const legacy = readFileSync(join(dataDir, 'org-win', 'shop.db'));
  assert.equal(legacy.subarray(0, 7).toString('latin1'), 'TSENC1\n');
  assert.equal(legacy.includes(Buffer.from('Sharma')), false);
  assert.ok(existsSync(join(dataDir, 'org-win', 'shop.sqlite')));

  assert.equal(await value('load_shop_db', { orgId: 'org-win' }), snapshot);
  assert.deepEqual(await value('persist_shop_db', { orgId: 'org-win' }), saved);
  assert.deepEqual(await value('list_shop_orgs'), ['org-win']);
  assert.equal(await value('load_shop_db', { orgId: 'org-empty' }), null);
});

test('a snapshot altered on disk fails with the decryption text', async () => {
  await value('save_shop_db', { orgId: 'org-bad', dataBase64: 'eyJhIjoxfQ==' });
  rmSync(join(dataDir, 'org-bad', 'shop.sqlite'));
  const file = join(dataDir, 'org-bad', 'shop.db');
  const bytes = readFileSync(file);
  bytes[bytes.length - 5] ^= 0x01;
  writeFileSync(file, bytes);
  assert.equal(await failure('load_shop_db', { orgId: 'org-bad' }),
    'Windows DPAPI could not decrypt the shop database');
});

test('the session tokens are saved protected, loaded and cleared', async () => {
  const payload = JSON.stringify({ accessToken: 'a.b.c', refreshToken: 'r-1' });
  assert.equal(await value('save_native_tokens', { payload }), null);
  const file = readFileSync(join(dataDir, 'native-session.dat'));
  assert.equal(file.subarray(0, 7).toString('latin1'), 'TSENC1\n');
  assert.equal(file.includes(Buffer.from('r-1')), false);
  assert.equal(await value('load_native_tokens'), payload);
  assert.equal(await value('clear_native_tokens'), null);
  assert.equal(existsSync(join(dataDir, 'native-session.dat')), false);
  assert.equal(await value('load_native_tokens'), null);
  assert.equal(await value('clear_native_tokens'), null);
});

test('raw TCP delivers exactly the bytes to a listener on this side', async () => {
  const payload = Buffer.from(Array.from({ length: 256 * 40 }, (_, i) => i % 256));
  const received = [];
  const server = createServer((socket) => socket.on('data', (d) => received.push(d)));
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const closed = new Promise((resolve) => server.on('connection', (s) => s.on('close', resolve)));
  try {
    const answer = await value('print_raw_tcp', {
      host: '127.0.0.1', port: server.address().port, dataBase64: payload.toString('base64'),
    });
    assert.equal(answer, null);
    await closed;
    assert.ok(Buffer.concat(received).equals(payload));
  } finally {
    server.close();
  }
});

test('raw TCP refusals', async () => {
  const cases = [
    [{ host: 'localhost', port: 9100, dataBase64: '' }, 'Invalid host/port: invalid socket address syntax'],
    [{ host: '::1', port: 9100, dataBase64: '' }, 'Invalid host/port: invalid socket address syntax'],
    [{ host: '127.0.0.1', port: 9100, dataBase64: 'AA\nAA' }, /^Invalid base64: /],
  ];
  for (const [args, expected] of cases) {
    const text = await failure('print_raw_tcp', args);
    if (expected instanceof RegExp) assert.match(text, expected);
    else assert.equal(text, expected);
  }
  // Nothing listens on this port: the connection is refused at once.
  const server = createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const port = server.address().port;
  await new Promise((resolve) => server.close(resolve));
  assert.match(await failure('print_raw_tcp', { host: '127.0.0.1', port, dataBase64: 'AA==' }),
    /^TCP connect failed: .+/);
});

test('a raw job for a printer that does not exist names it with the system error code', async () => {
  const printerName = 'Kalvendrix "No" Such Printer';
  assert.match(await failure('print_raw_spooler', { printerName, dataBase64: 'G0A=' }),
    /^Could not open printer "Kalvendrix "No" Such Printer" \(\d+\)$/);
});

// Wine's PowerShell is a stand-in that prints nothing and ends well: no printers.
test('a listing tool that prints nothing means no printers', async () => {
  assert.deepEqual(await value('list_printers'), []);
});

test('without PowerShell the printer list and the silent PDF give the start failure', async () => {
  const stub = join(PREFIX, 'drive_c', 'windows', 'system32', 'WindowsPowerShell', 'v1.0', 'powershell.exe');
  renameSync(stub, `${stub}.away`);
  try {
    assert.match(await failure('list_printers'), /^Failed to list printers: .+ \(os error 2\)$/);
    // The user's temporary folder, where wine's profile or Windows' puts it.
    const profile = join(dataDir, '..', '..', '..');
    const temps = [join(profile, 'Temp'), join(profile, 'AppData', 'Local', 'Temp')].filter((d) => existsSync(d));
    const printFiles = () => temps.flatMap((d) => readdirSync(d)
      .filter((n) => /^kalvendrix-print-\d+\.pdf$/.test(n)).map((n) => join(d, n)));
    for (const file of printFiles()) rmSync(file);
    const pdf = Buffer.from('%PDF-1.4\n%%EOF\n').toString('base64');
    assert.match(await failure('print_pdf_silent', { printerName: 'Counter', pdfBase64: pdf }),
      /^PDF print failed: .+ \(os error 2\)$/);
    // PowerShell never started, so nothing read the file: it stays in the temporary folder.
    const left = printFiles();
    assert.equal(left.length, 1);
    assert.equal(readFileSync(left[0], 'latin1'), '%PDF-1.4\n%%EOF\n');
  } finally {
    renameSync(`${stub}.away`, stub);
  }
});

// The two systems' blobs share the header but not the sealing: each side's blob read on the
// other fails as undecryptable, never as legacy plaintext.
const LINUX_TOOL = process.env.KX_LINUX_SHELL_INVOKE;
test('a blob sealed on one system does not open on the other', { skip: !LINUX_TOOL && 'no Linux build' }, async () => {
  const { mkdtempSync, mkdirSync, copyFileSync } = await import('node:fs');
  const { tmpdir } = await import('node:os');
  const { spawnSync } = await import('node:child_process');
  const home = mkdtempSync(join(tmpdir(), 's13-win-cross-'));
  const env = { ...process.env, XDG_DATA_HOME: join(home, 'data'), XDG_CONFIG_HOME: join(home, 'config') };
  delete env.DBUS_SESSION_BUS_ADDRESS;
  const linux = (name, args) => {
    const r = spawnSync(LINUX_TOOL, [name, JSON.stringify(args)], { env, encoding: 'utf8' });
    return r.stdout.trim();
  };
  try {
    assert.match(linux('save_shop_db', { orgId: 'org-linux', dataBase64: 'eyJhIjoxfQ==' }), /"path"/);
    mkdirSync(join(dataDir, 'org-linux'), { recursive: true });
    copyFileSync(join(home, 'data', 'Tessaron', 'org-linux', 'shop.db'), join(dataDir, 'org-linux', 'shop.db'));
    assert.equal(await failure('load_shop_db', { orgId: 'org-linux' }),
      'Windows DPAPI could not decrypt the shop database');

    await value('save_shop_db', { orgId: 'org-from-windows', dataBase64: 'eyJhIjoxfQ==' });
    mkdirSync(join(home, 'data', 'Tessaron', 'org-from-windows'), { recursive: true });
    copyFileSync(join(dataDir, 'org-from-windows', 'shop.db'),
      join(home, 'data', 'Tessaron', 'org-from-windows', 'shop.db'));
    assert.equal(linux('load_shop_db', { orgId: 'org-from-windows' }),
      'Windows DPAPI could not decrypt the shop database');
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});
