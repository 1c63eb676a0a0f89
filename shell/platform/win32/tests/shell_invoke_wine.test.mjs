// shell-invoke.exe under wine: the store and token commands against the prefix's roaming
// folder, raw TCP to a listener on this side, the spooler and the PowerShell paths.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import {
  copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, renameSync, rmSync, writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { createServer } from 'node:net';
import { join } from 'node:path';

const WINE = process.env.KX_WINE;
const TOOL = process.env.KX_SHELL_INVOKE;
const PREFIX = process.env.WINEPREFIX;
assert.ok(WINE && TOOL && PREFIX, 'KX_WINE, KX_SHELL_INVOKE and WINEPREFIX must be set');

// One call of the tool: its answer line (CRLF-ended on Windows) and whether it answered a value.
function invoke(name, args, env = {}, origin = undefined) {
  return new Promise((resolve, reject) => {
    const argv = origin === undefined ? [TOOL, name] : [TOOL, '--origin', origin, name];
    if (args !== undefined) argv.push('-');
    const child = spawn(WINE, argv, { stdio: ['pipe', 'pipe', 'pipe'], env: { ...process.env, ...env } });
    let out = '';
    let err = '';
    child.stdout.on('data', (d) => (out += d));
    child.stderr.on('data', (d) => (err += d));
    child.on('error', reject);
    child.on('close', (code) => resolve({ code, line: out.replace(/\r?\n$/, ''), err }));
    child.stdin.end(args === undefined ? '' : JSON.stringify(args));
  });
}

async function value(name, args, env, origin) {
  const r = await invoke(name, args, env, origin);
  assert.equal(r.code, 0, `${name} failed: ${r.line} ${r.err}`);
  return JSON.parse(r.line);
}

async function failure(name, args, env, origin) {
  const r = await invoke(name, args, env, origin);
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

const POWERSHELL = join(PREFIX, 'drive_c', 'windows', 'system32', 'WindowsPowerShell', 'v1.0', 'powershell.exe');

// Wine's PowerShell is a stand-in that prints nothing and ends well: no printers.
test('a listing tool that prints nothing means no printers', async () => {
  assert.deepEqual(await value('list_printers'), []);
});

test('without PowerShell the printer list and the silent PDF give the start failure', async () => {
  renameSync(POWERSHELL, `${POWERSHELL}.away`);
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
    renameSync(`${POWERSHELL}.away`, POWERSHELL);
  }
});

// Every call is checked against the grants by the page address it names, as the window does.
const LINUX_TOOL = process.env.KX_LINUX_SHELL_INVOKE;
const WEBSITE = process.env.KX_WEBSITE_HOST || 'kalvendrix.example';
test('calls from a page the grants do not name are refused with the Linux text', async () => {
  const refused = [
    ['another site', 'https://attacker.test/login/index.html', 'local_data_dir'],
    ['the website over plain http', `http://www.${WEBSITE}/`, 'load_native_tokens'],
    ['a host that only starts with the website host', `https://www.${WEBSITE}.attacker.test/`, 'list_shop_orgs'],
    ['a loopback server', 'http://127.0.0.1:8080/', 'list_printers'],
    ['no address', '', 'save_native_tokens'],
    ['a command no grant names, from the shell\'s own page', 'kalvendrix://app.localhost/login/', 'plugin:fs|read_file'],
  ];
  for (const [label, origin, name] of refused) {
    const r = await invoke(name, undefined, {}, origin);
    assert.equal(r.code, 1, `${label}: ${r.line}`);
    assert.equal(r.line, `Command ${name} not allowed by ACL`, label);
    if (LINUX_TOOL) {
      const linux = spawnSync(LINUX_TOOL, ['--origin', origin, name], { encoding: 'utf8' });
      assert.equal(linux.status, 1, label);
      assert.equal(linux.stdout.trimEnd(), r.line, `${label}: the same refusal on both systems`);
    }
  }
});

test('calls from the shell\'s pages and the website reach the commands', async () => {
  for (const origin of ['kalvendrix://app.localhost/shop/b/_/counter/?x=1', `https://www.${WEBSITE}/account/?t=1#x`,
    `https://${WEBSITE}`]) {
    assert.equal(hostPath(await value('local_data_dir', undefined, {}, origin)), dataDir, origin);
  }
  // Granted, but the window layer that answers it is not part of this build.
  assert.equal(await failure('plugin:app|version', undefined, {}, 'kalvendrix://app.localhost/login/'),
    'plugin app not found');
});

// The two systems' blobs share the header but not the sealing: each side's blob read on the
// other fails as undecryptable, never as legacy plaintext.
test('a blob sealed on one system does not open on the other', { skip: !LINUX_TOOL && 'no Linux build' }, async () => {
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

// Our recording stand-in in PowerShell's place shows what the commands hand over and how they
// read its answers.
const FAKE = process.env.KX_FAKE_POWERSHELL;
const LIST_SCRIPT = "(Get-Printer | Select-Object Name, @{n='IsDefault';e={$_.Name -eq (Get-Printer | Where-Object " +
  "Default).Name}}) | ConvertTo-Json -Compress";

async function withFakePowerShell(body) {
  const dir = mkdtempSync(join(tmpdir(), 's13-win-ps-'));
  renameSync(POWERSHELL, `${POWERSHELL}.away`);
  copyFileSync(FAKE, POWERSHELL);
  const env = { KX_FAKE_POWERSHELL_DIR: `Z:${dir.replace(/\//g, '\\')}` };
  const reply = ({ stdout = '', stderr = '', exit = 0 }) => {
    writeFileSync(join(dir, 'stdout.txt'), stdout);
    writeFileSync(join(dir, 'stderr.txt'), stderr);
    writeFileSync(join(dir, 'exit.txt'), String(exit));
  };
  const lastCall = () => JSON.parse(readFileSync(join(dir, 'call.json'), 'utf8'));
  try {
    await body({ env, reply, lastCall });
  } finally {
    rmSync(POWERSHELL);
    renameSync(`${POWERSHELL}.away`, POWERSHELL);
    rmSync(dir, { recursive: true, force: true });
  }
}

test('list_printers reads what PowerShell prints', { skip: !FAKE && 'no stand-in built' }, async () => {
  await withFakePowerShell(async ({ env, reply, lastCall }) => {
    const cases = [
      ['one printer is a single object', { stdout: '{"Name":"  Counter  ","IsDefault":true}\r\n' },
        [{ name: 'Counter', is_default: true }]],
      ['blank, nameless and odd entries are left out',
        { stdout: '[{"Name":"A","IsDefault":"yes"},{"Name":"  "},{"IsDefault":true},5,{"Name":7},{"Name":"B","IsDefault":true}]' },
        [{ name: 'A', is_default: false }, { name: 'B', is_default: true }]],
      ['only blanks is no printer', { stdout: ' \r\n ' }, []],
      ['unreadable output', { stdout: 'Counter' }, /^Parse printers: .+/],
      ['PowerShell failure is its trimmed error output',
        { stderr: '  Get-Printer : The spooler service is not running.\r\n', exit: 1 },
        'Get-Printer : The spooler service is not running.'],
      ['error output that is not UTF-8', { stderr: Buffer.from([0xff, 0x20, 0x62, 0x61, 0x64]), exit: 1 },
        '\uFFFD bad'],
      ['a failure with nothing said', { exit: 3 }, ''],
    ];
    for (const [label, answer, expected] of cases) {
      reply(answer);
      const r = await invoke('list_printers', undefined, env);
      if (Array.isArray(expected)) {
        assert.equal(r.code, 0, `${label}: ${r.line}`);
        assert.deepEqual(JSON.parse(r.line), expected, label);
        // Compact, and the keys in this order.
        assert.equal(r.line, JSON.stringify(expected), label);
      } else {
        assert.equal(r.code, 1, `${label}: ${r.line}`);
        if (expected instanceof RegExp) assert.match(r.line, expected, label);
        else assert.equal(r.line, expected, label);
      }
      const call = lastCall();
      assert.deepEqual(call.args, ['-NoProfile', '-Command', LIST_SCRIPT], label);
      assert.equal(call.stdinEmpty, true, label);
    }
  });
});

test('print_pdf_silent hands the file and the printer over as data', { skip: !FAKE && 'no stand-in built' }, async () => {
  await withFakePowerShell(async ({ env, reply, lastCall }) => {
    reply({});
    const printerName = 'Shop "Front" $x `y` \'z\'; Remove-Item *';
    const first = Buffer.from('%PDF-1.4 first\n');
    assert.equal(await value('print_pdf_silent', { printerName, pdfBase64: first.toString('base64') }, env), null);
    const call = lastCall();
    assert.deepEqual(call.args.slice(0, 2), ['-NoProfile', '-Command']);
    assert.equal(call.args.length, 3);
    assert.match(call.args[2], /-Verb PrintTo/);
    assert.equal(call.args[2].includes('Front'), false);
    assert.equal(call.printer, printerName);
    assert.match(call.file, /\\kalvendrix-print-\d+\.pdf$/);
    // The printing application reads the file after PowerShell has returned: it is kept.
    assert.equal(call.fileBytes, first.toString('latin1'));
    assert.ok(existsSync(hostPath(call.file)));

    const second = Buffer.from('%PDF-1.4 second\n');
    assert.equal(await value('print_pdf_silent', { printerName: '   ', pdfBase64: second.toString('base64') }, env),
      null);
    const blank = lastCall();
    assert.match(blank.args[2], /-Verb Print$/);
    assert.equal(blank.fileBytes, second.toString('latin1'));

    reply({ stderr: 'Start-Process : No application is associated with the specified file.\r\n', exit: 1 });
    assert.equal(await failure('print_pdf_silent', { pdfBase64: second.toString('base64') }, env),
      'Start-Process : No application is associated with the specified file.');
  });
});
