// The team page and attendance scanning in the real shell. As the owner on "/staff": the team
// counts, issuing the missing attendance codes, "Print all" at the label printer (a raw queue of
// the private print scheduler the suite starts, handing its jobs to a listener of this test) and
// "PDF all" into the downloads, read back with pdftoppm and zbarimg. On "/staff/scan" with the
// cloud unreachable: a check-in, a confirmed check-out, the refusals, and the day at the cloud
// once it is back; the self-scan-only cashier refused another member's code on the device.
// Run by scripts/suites/53-printing-shell.sh.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { copyFileSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { LOCAL_ORIGIN, makeHome, rawPrinterListener, sleep, startShell } from './lib.mjs';
import { labelReaders } from './receiptTools.mjs';
import { cloudCall, startCloud } from './cloud.mjs';
import { inPage, loadEngine } from './localFirstProbe.mjs';
import { click, DEMO_OWNER, screenshot, settledAt, submitPassword, until } from './signedInShell.mjs';

const run = promisify(execFile);
const OUTPUT = path.join(path.dirname(fileURLToPath(import.meta.url)), 'output');
const ORG = 'fdc8fff4-f859-45dd-bf12-7c5d810a9820';
const CASHIER = { email: 'cashier@sharmastores.example', password: 'Cashier@2025' };
const SCAN_BOX = 'input[aria-label="Staff barcode"]';
const ALREADY_OUT = "Already checked out today. Only an owner can change this day's attendance.";

async function photograph(shell, name) {
  for (const [width, height] of [[1280, 800], [1024, 680]]) {
    await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, { width, height });
    await sleep(500);
    await screenshot(shell, `${name}-${width}x${height}`);
  }
  await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, { width: 1280, height: 800 });
}

/** The owner's calls to the stand-in, as the shop's own device makes them. */
async function ownerCalls(cloud) {
  const login = await cloudCall(cloud, 'POST', '/api/v1/auth/login', { body: DEMO_OWNER, headers: { 'X-Kalvendrix-Client': 'native' } });
  const headers = { Authorization: `Bearer ${login.native.accessToken}`, 'X-Organization-Id': ORG, 'X-Kalvendrix-Client': 'native' };
  return (method, urlPath, body) => cloudCall(cloud, method, urlPath, { headers, body });
}

/** A home whose downloads go to a folder of its own. */
function homeWithDownloads() {
  const home = makeHome();
  const downloads = path.join(home.base, 'Downloads');
  mkdirSync(downloads, { recursive: true });
  writeFileSync(path.join(home.XDG_CONFIG_HOME, 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
  return { home, downloads };
}

async function signIn(shell, account) {
  await shell.waitForPage('/login/');
  await until(`${account.email} signed in`, async () => {
    if (!(await shell.url()).includes('/login')) return true;
    await submitPassword(shell, account);
    await sleep(3000);
    return !(await shell.url()).includes('/login') || null;
  }, 60000);
}

// A refusal's notice is an alert, the others a status.
const toastText = (shell) => shell.execute(`return [...document.querySelectorAll('[role="status"], [role="alert"]')].map((e) => e.textContent).join(' | ');`);

async function toastSays(shell, text, timeoutMs = 20000) {
  try {
    return await until(`the notice "${text}"`, async () => ((await toastText(shell)).includes(text) ? true : null), timeoutMs);
  } catch (error) {
    throw new Error(`${error.message}; notices: ${await toastText(shell)}`);
  }
}

/** Clicks the button whose text is `label` exactly (or matches it). */
async function clickButton(shell, label) {
  const found = await until(`the button ${label}`, () =>
    shell.execute(`const match = arguments[0]; const re = match.startsWith('/') ? new RegExp(match.slice(1, -1)) : null;
      const b = [...document.querySelectorAll('button')].find((x) => !x.disabled && (re ? re.test(x.textContent.trim()) : x.textContent.trim() === match));
      if (!b) return null; b.id = b.id || 'kx-button-' + Math.random().toString(36).slice(2); return [b.id, b.textContent.trim()];`, [String(label)]));
  await click(shell, `#${found[0]}`);
  return found[1];
}

/** A binary grey map (P5, 8 bits) with every pixel set black or white at half grey. */
function threshold(pgm) {
  const header = /^P5\s+(\d+)\s+(\d+)\s+(\d+)\s/.exec(pgm.subarray(0, 64).toString('latin1'));
  if (!header) throw new Error('not a binary grey map');
  const start = header[0].length;
  const out = Buffer.from(pgm);
  for (let i = start; i < out.length; i += 1) out[i] = out[i] < 128 ? 0 : 255;
  return out;
}

async function zbarCodes(png) {
  const { stdout } = await run('zbarimg', ['--quiet', '--raw', png]).catch((error) => ({ stdout: error.stdout ?? '' }));
  return stdout.split('\n').map((s) => s.trim()).filter(Boolean);
}

async function openPeople(shell) {
  await shell.navigate(`${LOCAL_ORIGIN}/staff/`);
  await until('the People tab', () =>
    shell.execute(`const tab = [...document.querySelectorAll('[role="tab"]')].find((x) => x.textContent === 'People');
      if (!tab) return null; if (tab.getAttribute('aria-selected') !== 'true') tab.click(); return tab.getAttribute('aria-selected') === 'true' || null;`), 45000);
  return until('the team counts', () =>
    shell.execute(`const t = document.querySelector('[data-testid="team-counts"]')?.textContent; return t && /^\\d+ active/.test(t) ? t : null;`), 30000);
}

test('the owner issues the missing codes, prints every badge at the label printer and saves them as one PDF', async (t) => {
  assert.ok(process.env.CUPS_SERVER && process.env.KX_LABEL_PORT, 'the suite starts the print scheduler and points the Labels queue at a loopback port');
  const readers = await labelReaders();
  const labels = await rawPrinterListener(Number(process.env.KX_LABEL_PORT));
  t.after(() => labels.close());
  const cloud = await startCloud();
  t.after(() => cloud.stop());
  const owner = await ownerCalls(cloud);
  // The demo shop prints its badges on the card printer; this shop uses its label printer.
  await owner('PATCH', '/api/v1/organizations', { settings: { shop: { fargoCardPrintEnabled: false } } });
  const team = await owner('GET', '/api/v1/staff');
  const active = team.filter((m) => m.status !== 'LEFT');
  const left = team.length - active.length;
  const lacking = active.filter((m) => !m.attendanceBarcode);
  const desktop = homeWithDownloads();
  const shell = await startShell({ home: desktop.home, env: cloud.shellEnv() });
  t.after(() => shell.close());
  await signIn(shell, DEMO_OWNER);
  await settledAt(shell, '/dashboard/');
  await shell.execute(`localStorage.setItem('dravelle.print.devicePrinterIds', JSON.stringify({ label: 'Labels' })); return true;`);

  const counts = await openPeople(shell);
  const onCommission = active.filter((m) => m.commissionType && m.commissionType !== 'NONE').length;
  assert.equal(counts, `${active.length} active · ${left} left · ${onCommission} on commission`);
  // What the demo holds today: nine active (Priya Verma and Meena Joshi with codes), one left.
  assert.equal(active.length, 9);
  assert.equal(left, 1);
  assert.equal(lacking.length, 7);
  await until('Priya Verma listed', () => shell.execute(`return document.body.innerText.includes('Priya Verma') || null;`));
  await photograph(shell, 'staff-people');

  const offered = await clickButton(shell, '/^Generate \\d+ barcodes?$/');
  assert.equal(offered, `Generate ${lacking.length} barcodes`);
  await toastSays(shell, `${lacking.length} staff barcodes ready`);
  const issued = (await owner('GET', '/api/v1/staff')).filter((m) => m.status !== 'LEFT');
  const codes = issued.map((m) => m.attendanceBarcode).sort();
  assert.ok(codes.every((c) => /^SA-[A-Z0-9]{8}$|^SA-(PRIYA01|MEENA02)$/.test(c)), JSON.stringify(codes));
  assert.equal(new Set(codes).size, codes.length, 'every code is its own');
  await until('the button gone', () => shell.execute(`return [...document.querySelectorAll('button')].some((b) => /^Generate \\d+ barcode/.test(b.textContent)) ? null : true;`));

  // Print all: one job at the label printer, every active member's label with name and code.
  await clickButton(shell, 'Print all');
  await until('the label job', () => (labels.jobs.length >= 1 ? true : null), 30000).catch(async (error) => {
    throw new Error(`${error.message}; notices: ${await toastText(shell)}`);
  });
  await sleep(1500);
  assert.equal(labels.jobs.length, 1);
  const blocks = readers.decodeTspl(labels.jobs[0]);
  const printedCodes = blocks.flatMap((b) => b.barcodes.map((x) => x.value)).sort();
  assert.deepEqual(printedCodes, codes);
  assert.ok(blocks.flatMap((b) => b.barcodes).every((b) => b.type === '128'), JSON.stringify(blocks.flatMap((b) => b.barcodes.map((x) => x.type))));
  const printedTexts = blocks.flatMap((b) => b.texts.map((x) => x.text)).join('\n');
  for (const m of issued) assert.ok(printedTexts.includes(m.name), `${m.name} is on a label: ${printedTexts}`);

  // PDF all: the badges land in the downloads as one PDF whose codes a reader finds again.
  await clickButton(shell, 'PDF all');
  const pdfName = 'staff-attendance-barcodes.pdf';
  await until('the PDF in the downloads', () => (readdirSync(desktop.downloads).includes(pdfName) ? true : null), 30000);
  await sleep(1000);
  const pages = path.join(OUTPUT, 'staff-badges');
  mkdirSync(OUTPUT, { recursive: true });
  // An earlier run's pages would bring their own codes.
  for (const file of readdirSync(OUTPUT).filter((f) => f.startsWith('staff-badges'))) rmSync(path.join(OUTPUT, file));
  copyFileSync(path.join(desktop.downloads, pdfName), path.join(OUTPUT, pdfName));
  await run('pdftoppm', ['-r', '200', '-gray', path.join(desktop.downloads, pdfName), pages]);
  const found = [];
  for (const file of readdirSync(OUTPUT).filter((f) => f.startsWith('staff-badges') && f.endsWith('.pgm'))) {
    // The badge images are smoothed when the page is drawn; black and white, as a scanner sees them.
    const sharp = path.join(OUTPUT, file.replace('.pgm', '-bw.pgm'));
    writeFileSync(sharp, threshold(readFileSync(path.join(OUTPUT, file))));
    found.push(...(await zbarCodes(sharp)));
  }
  assert.deepEqual([...new Set(found)].sort(), codes);

  // The staff form shows the member's code as Code 128.
  await shell.execute(`const row = [...document.querySelectorAll('button')].filter((b) => b.textContent.trim() === 'Edit profile')
      .find((b) => { let e = b; while (e && !e.textContent.includes('Priya Verma')) e = e.parentElement; return e && !e.textContent.includes('Meena Joshi'); });
      row.id = 'kx-edit-priya'; return true;`);
  await click(shell, '#kx-edit-priya');
  await until('the form with its barcode', () =>
    shell.execute(`return document.querySelector('[data-testid="staff-attendance-barcode"] svg text')?.textContent ?? null;`));
  const shown = await shell.execute(`return document.querySelector('[data-testid="staff-attendance-barcode"] svg text').textContent;`);
  assert.equal(shown, 'SA-PRIYA01');
  await photograph(shell, 'staff-form');
  // Below: her UPI IDs for bill QR codes and the shop's card machine.
  await until('her UPI IDs', () => shell.execute(`const rows = document.querySelectorAll('[data-testid="staff-upi-account"]');
      if (rows.length < 2) return null; document.querySelector('[data-testid="staff-payment-settings"]').scrollIntoView(); return true;`), 30000);
  await photograph(shell, 'staff-form-payment');
});

/** What a wedge scanner does: the code typed a few milliseconds a key, then Return. */
async function wedgeScan(shell, code) {
  await until('the scan box ready', () => shell.execute(`const box = document.querySelector(arguments[0]);
    return box && !box.disabled && document.activeElement === box ? true : (box && !box.disabled ? (box.focus(), null) : null);`, [SCAN_BOX]), 15000);
  const id = await shell.window();
  await run('xdotool', ['windowfocus', '--sync', id]);
  await run('xdotool', ['type', '--delay', '6', code]);
  await run('xdotool', ['key', 'Return']);
}

const attendanceOutbox = `async (lf, orgId) => (await lf.getLocalDb().listOutbox(orgId)).filter((r) => String(r.kind).includes('attendance')).map((r) => ({ kind: r.kind, status: r.status }))`;

async function staffOnDevice(shell) {
  return until('the team on this PC', async () => {
    await loadEngine(shell);
    const staff = await inPage(shell, `async (lf, orgId) => lf.getLocalDb().getAll('staff', orgId)`, [ORG]);
    return staff.some((s) => s.attendanceBarcode === 'SA-PRIYA01') ? staff : null;
  }, 60000);
}

async function openScanner(shell) {
  await shell.navigate(`${LOCAL_ORIGIN}/staff/scan/`);
  await until('the scanner', () => shell.execute(`return document.querySelector(arguments[0]) ? true : null;`, [SCAN_BOX]), 45000);
}

test('offline at the counter: check-in, confirmed check-out and the refusals; the day reaches the cloud once', async (t) => {
  const cloud = await startCloud();
  t.after(() => cloud.stop());
  const owner = await ownerCalls(cloud);
  const shell = await startShell({ env: cloud.shellEnv() });
  t.after(() => shell.close());
  await signIn(shell, DEMO_OWNER);
  await settledAt(shell, '/dashboard/');
  await staffOnDevice(shell);

  // The network goes: every call to the cloud fails as a cut connection does.
  await cloudCall(cloud, 'POST', '/_test/rules', { body: { path: '/api/', match: 'prefix', drop: 'before' } });
  await openScanner(shell);
  await photograph(shell, 'staff-scan');
  await wedgeScan(shell, 'SA-PRIYA01');
  await toastSays(shell, '✓ Priya Verma checked in');
  await wedgeScan(shell, 'SA-PRIYA01');
  await until('the check-out question', () => shell.execute(`return document.querySelector('[data-testid="checkout-confirm"]')?.textContent.includes('Priya Verma is currently checked in.') || null;`));
  await photograph(shell, 'staff-scan-confirm');
  await clickButton(shell, 'Check Out');
  await toastSays(shell, '✓ Priya Verma checked out');
  await wedgeScan(shell, 'SA-PRIYA01');
  await toastSays(shell, ALREADY_OUT);
  await wedgeScan(shell, '8901030865123');
  await toastSays(shell, 'Staff not recognized');
  await photograph(shell, 'staff-scan-refused');
  await loadEngine(shell);
  const day = await inPage(shell, `async (lf, orgId) => lf.getLocalDb().getAll('attendance', orgId)`, [ORG]);
  // Only today's punched day: the demo's past days of hers were marked by hand, with no punch.
  const priya = day.filter((row) => row.staffId === 'd67799ca-a88c-4009-983e-03f529f7c4df' && row.checkInAt);
  assert.equal(priya.length, 1, JSON.stringify(day));
  assert.ok(priya[0].checkInAt && priya[0].checkOutAt, JSON.stringify(priya[0]));

  // Back online: the day arrives, checked in and out once.
  await cloudCall(cloud, 'DELETE', '/_test/rules');
  await inPage(shell, `async (lf, orgId) => lf.getSyncEngine().runSync(orgId, { force: true })`, [ORG]).catch(() => undefined);
  const atCloud = await until('the day at the cloud', async () => {
    const rows = await owner('GET', '/api/v1/staff/attendance').catch(() => []);
    const mine = rows.filter((row) => row.staffId === 'd67799ca-a88c-4009-983e-03f529f7c4df' && row.date === priya[0].date);
    return mine.length && mine[0].checkOutAt ? mine : null;
  }, 90000);
  assert.equal(atCloud.length, 1, JSON.stringify(atCloud));
  assert.equal(new Date(atCloud[0].checkInAt).getTime(), new Date(priya[0].checkInAt).getTime());
  assert.equal(new Date(atCloud[0].checkOutAt).getTime(), new Date(priya[0].checkOutAt).getTime());
  const board = await owner('GET', '/api/v1/staff/attendance?board=today');
  const row = board.find((r) => r.staff.id === 'd67799ca-a88c-4009-983e-03f529f7c4df');
  assert.equal(row.sessionStatus, 'COMPLETED');
  const log = await cloudCall(cloud, 'GET', '/_test/requests');
  const scans = (Array.isArray(log) ? log : []).filter((e) => e.method === 'POST' && /staff\/attendance\/scan$/.test(String(e.path)));
  assert.ok(scans.length <= 2, `at most the check-in and the check-out were sent as scans: ${scans.length}`);
  await loadEngine(shell);
  await until('the outbox emptied', async () => ((await inPage(shell, attendanceOutbox, [ORG])).length === 0 ? true : null), 60000);

  await shell.navigate(`${LOCAL_ORIGIN}/staff/today/`);
  // A session of a few seconds is short of any day's rule, so the board asks the owner to decide.
  await until('the board with Priya', () => shell.execute(`const text = document.body.innerText;
    return text.includes('1 present · ') && text.includes('Needs review') && text.includes('Needs owner review — no Present/Half/Absent until you decide on Staff → Attendance.') || null;`), 45000);
  await photograph(shell, 'staff-today');
});

test('a cashier who may scan only their own code is refused another member\u2019s on the device, offline, with nothing queued', async (t) => {
  const cloud = await startCloud();
  t.after(() => cloud.stop());
  const shell = await startShell({ env: cloud.shellEnv() });
  t.after(() => shell.close());
  await signIn(shell, CASHIER);
  await staffOnDevice(shell);
  await openScanner(shell);
  await until('the own scanner', () => shell.execute(`return document.body.innerText.includes('My attendance') || null;`), 30000);
  // The scanner has asked for the cashier's own code before the network goes.
  await until('the cashier\u2019s own profile asked for', async () => {
    const log = await cloudCall(cloud, 'GET', '/_test/requests');
    return (Array.isArray(log) ? log : []).some((e) => e.method === 'GET' && String(e.path).startsWith('/api/v1/staff/me')) || null;
  }, 30000);
  await sleep(1000);
  await cloudCall(cloud, 'POST', '/_test/rules', { body: { path: '/api/', match: 'prefix', drop: 'before' } });
  await loadEngine(shell);
  const before = await inPage(shell, attendanceOutbox, [ORG]);
  await wedgeScan(shell, 'SA-MEENA02');
  await toastSays(shell, 'Scan not allowed');
  await toastSays(shell, 'You can only scan your own barcode.');
  await photograph(shell, 'staff-scan-self-only');
  await sleep(1000);
  await loadEngine(shell);
  assert.deepEqual(await inPage(shell, attendanceOutbox, [ORG]), before, 'nothing was queued for the cloud');
  const day = await inPage(shell, `async (lf, orgId) => lf.getLocalDb().getAll('attendance', orgId)`, [ORG]);
  assert.ok(!day.some((row) => row.staffId === 'acc741d8-7316-4257-ba77-2bc9e8fb2ddd'), 'no day for Meena Joshi on the device');
});
