// Priya punches with a photo in the real window, the position scripted by KX_TEST_POSITION and
// the camera answered by the test builds' fixed picture: at 150 m from the shop's door (±20 m)
// she is checked in and the cloud holds a 640 × 480 JPEG within 150 KB with its dark band at the
// foot; at 230 m (±50 m) the page confirms for 12 s and then refuses with the fence's words.
// The position is granted to the shell's own pages only. The owner's payslip for Priya's paid month, printed, comes out as an A4 PDF
// through the print operation the print dialog would run, its print-to-file answered by the test build.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { LOCAL_ORIGIN, ROOT, sleep, startShell } from './lib.mjs';
import { cloudCall, startCloud } from './cloud.mjs';
import { DEMO_OWNER, screenshot, settledAt, submitPassword, until } from './signedInShell.mjs';

const OUTPUT = path.join(path.dirname(fileURLToPath(import.meta.url)), 'output');
const CASHIER = { email: 'cashier@sharmastores.example', password: 'Cashier@2025' };
const ORG = 'fdc8fff4-f859-45dd-bf12-7c5d810a9820';
const MAIN_BRANCH = '41c4ff31-b3bf-479f-aae1-1d36c9694373';
const PRIYA = 'd67799ca-a88c-4009-983e-03f529f7c4df';
const DOOR = { latitude: 26.9124, longitude: 75.7873 };
const FENCE_REFUSAL = 'You must be within 200 m of the shop to check in (230 m away).';

const position = (metres, accuracy) => `${DOOR.latitude + (metres / 12_742_000) * (360 / Math.PI)},${DOOR.longitude},${accuracy}`;
const pageSays = (shell, text) => shell.execute(`return document.body.innerText.includes(${JSON.stringify(text)}) || null;`);
const pressButton = (shell, text) =>
  shell.execute(
    `const b = [...document.querySelectorAll('button')].find((x) => x.innerText.trim() === arguments[0] && !x.disabled);
     if (!b) return null; b.click(); return true;`,
    [text],
  );

const step = (what) => process.stderr.write(`[photo-attendance] ${what}\n`);

/** A shell signed in as Priya on her own page, closed when the test ends if not before. */
async function priyaOnHerPage(t, cloud, metres, accuracy) {
  step(`a shell at ${metres} m`);
  const shell = await startShell({ env: { ...cloud.shellEnv(), KX_TEST_POSITION: position(metres, accuracy), KX_TEST_CAMERA: 'canned' } });
  let closed = false;
  const close = async () => {
    if (!closed) await shell.close();
    closed = true;
  };
  t.after(close);
  try {
    await shell.waitForPage('/login/');
    await submitPassword(shell, CASHIER);
    await until('signed in', async () => !(await shell.url()).includes('/login') || null, 45000);
    await settledAt(shell, '/');
    await shell.navigate(`${LOCAL_ORIGIN}/staff/me/`);
    await until('My Attendance', () => pageSays(shell, 'My Attendance'), 30000);
  } catch (error) {
    await screenshot(shell, `photo-attendance-failed-${metres}m`).catch(() => undefined);
    step(`page: ${await shell.execute('return location.href + " | " + document.body.innerText.slice(0, 400);').catch(() => '?')}`);
    throw error;
  }
  return { shell, close };
}

/** A JPEG's size from its first frame header. */
function jpegSize(jpeg) {
  let at = 2;
  while (at + 9 < jpeg.length) {
    if (jpeg[at] !== 0xff) return null;
    const marker = jpeg[at + 1];
    if (marker >= 0xc0 && marker <= 0xc2) return { width: jpeg.readUInt16BE(at + 7), height: jpeg.readUInt16BE(at + 5) };
    at += 2 + jpeg.readUInt16BE(at + 2);
  }
  return null;
}

test('a photo punch at 150 m is taken and one at 230 m is refused with the fence text', async (t) => {
  const cloud = await startCloud();
  t.after(() => cloud.stop());

  const first = await priyaOnHerPage(t, cloud, 150, 20);
  let { shell } = first;
  step('on her page');
  await until('the check-in button', () => pressButton(shell, 'Check in with photo'), 30000);
  step('dialog opened');
  await until('the camera and a position', () => pressButton(shell, 'Capture & check in'), 30000);
  step('captured');
  await until('the check-in notice', () => pageSays(shell, "Hi Priya Verma, you're marked present."), 30000);
  assert.ok(await pageSays(shell, 'Checked in'));
  await screenshot(shell, 'photo-attendance-checked-in');

  // The photo as the cloud keeps it, read by the owner.
  const owner = await cloudCall(cloud, 'POST', '/api/v1/auth/login', { body: DEMO_OWNER, headers: { 'X-Kalvendrix-Client': 'native' } });
  const headers = { Authorization: `Bearer ${owner.native.accessToken}`, 'X-Organization-Id': ORG, 'X-Branch-Id': MAIN_BRANCH };
  const today = new Date(Date.now() + 19_800_000).toISOString().slice(0, 10);
  const day = await cloudCall(cloud, 'GET', `/api/v1/staff/attendance/day-photos?staffId=${PRIYA}&date=${today}`, { headers });
  assert.ok(day.checkInPhoto?.id, JSON.stringify(day));
  const photo = await cloudCall(cloud, 'GET', `/api/v1/staff/attendance/photos/${day.checkInPhoto.id}`, { headers });
  assert.match(photo.url, /^data:image\/jpeg;base64,/);
  const jpeg = Buffer.from(photo.url.slice(photo.url.indexOf(',') + 1), 'base64');
  assert.ok(jpeg.length <= 153_600, `${jpeg.length} bytes`);
  assert.deepEqual(jpegSize(jpeg), { width: 640, height: 480 });
  mkdirSync(OUTPUT, { recursive: true });
  writeFileSync(path.join(OUTPUT, 'photo-attendance-photo.jpg'), jpeg);
  // The band darkens the picture's foot: the same background, much darker under the band.
  const light = await shell.executeAsync(
    `const done = arguments[arguments.length - 1];
     const image = new Image();
     image.onload = () => {
       const c = document.createElement('canvas'); c.width = image.width; c.height = image.height;
       const g = c.getContext('2d'); g.drawImage(image, 0, 0);
       const at = (x, y) => { const p = g.getImageData(x, y, 1, 1).data; return (p[0] + p[1] + p[2]) / 3; };
       done({ top: at(20, 150), foot: at(20, 478) });
     };
     image.onerror = () => done(null);
     image.src = arguments[0];`,
    [photo.url],
  );
  assert.ok(light && light.foot < light.top * 0.6, JSON.stringify(light));
  await first.close();

  // 230 m at ±50 m: within the accuracy of the fence, so confirming first; outside after 12 s.
  ({ shell } = await priyaOnHerPage(t, cloud, 230, 50));
  await until('the check-out button', () => pressButton(shell, 'Check out with photo'), 30000);
  const opened = Date.now();
  await until('the confirming state', () => pageSays(shell, 'Confirming location… ±50 m'), 10000);
  await until('the fence refusal', () => pageSays(shell, FENCE_REFUSAL), 30000);
  assert.ok(Date.now() - opened >= 10_000, `refused after ${Date.now() - opened} ms`);
  const capture = await shell.execute(
    `const b = [...document.querySelectorAll('[role="dialog"] button')].find((x) => x.innerText.trim() === 'Capture & check out'); return b ? b.disabled : null;`,
  );
  assert.equal(capture, true);
  await screenshot(shell, 'photo-attendance-outside');
});

/** Priya's last month as the demo seeds it, one letter a day. */
function demoMonthOf(staffId) {
  const seed = JSON.parse(readFileSync(path.join(ROOT, 'cloud-dev/seed/demo.json'), 'utf8'));
  return seed.organizations.find((o) => o.id === ORG).attendanceDemo.lastMonth[staffId];
}

const rupees = (paise) => {
  const rest = paise % 100n;
  return `₹${Number(paise / 100n).toLocaleString('en-IN')}${rest === 0n ? '' : `.${String(rest).padStart(2, '0')}`}`;
};

// The test build answers the print as "Print to File" would (KALVENDRIX_PRINT_TO_FILE): the same
// print operation of the web view, without the dialog nobody is there to answer.
test("the owner prints Priya's paid payslip, and the print dialog's print-to-file gives an A4 PDF of it", async (t) => {
  const cloud = await startCloud();
  t.after(() => cloud.stop());
  mkdirSync(OUTPUT, { recursive: true });
  const pdf = path.join(OUTPUT, 'payslip-priya.pdf');
  rmSync(pdf, { force: true });
  const shell = await startShell({ env: { ...cloud.shellEnv(), KALVENDRIX_PRINT_TO_FILE: pdf } });
  t.after(() => shell.close());
  await shell.waitForPage('/login/');
  await submitPassword(shell, DEMO_OWNER);
  await settledAt(shell, '/dashboard/');

  // Last month as the demo has it: ₹15,000 a month over its days, paid.
  const ist = new Date(Date.now() + 19_800_000);
  const year = ist.getUTCMonth() === 0 ? ist.getUTCFullYear() - 1 : ist.getUTCFullYear();
  const month = ist.getUTCMonth() === 0 ? 12 : ist.getUTCMonth();
  const days = new Date(Date.UTC(year, month, 0)).getUTCDate();
  const letters = [...demoMonthOf(PRIYA).slice(0, days)];
  const halves = BigInt(letters.reduce((n, l) => n + (l === 'P' || l === 'L' ? 2 : l === 'H' ? 1 : 0), 0));
  const net = (1_500_000n * halves + BigInt(days)) / (2n * BigInt(days));

  await shell.navigate(`${LOCAL_ORIGIN}/staff/payslip/_/?nativeId=demo-payroll-priya-last-month`);
  await until('the payslip', () => pageSays(shell, 'Net pay'), 30000);
  assert.ok(await pageSays(shell, 'Priya Verma'));
  assert.ok(await pageSays(shell, rupees(net)), `the page shows ${rupees(net)}`);
  for (const [width, height] of [
    [1280, 800],
    [1024, 680],
  ]) {
    await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, { width, height });
    await sleep(400);
    await screenshot(shell, `payslip-${width}x${height}`);
  }
  await until('Print pressed', () => pressButton(shell, 'Print'), 10000);
  // The file is whole once pdfinfo reads it.
  const info = await until(
    'the printed PDF',
    () => {
      if (!existsSync(pdf) || statSync(pdf).size === 0) return null;
      try {
        return execFileSync('pdfinfo', [pdf], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
      } catch {
        return null;
      }
    },
    60000,
  );
  const size = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(info);
  assert.ok(size && Math.abs(Number(size[1]) - 595.28) < 1 && Math.abs(Number(size[2]) - 841.89) < 1, `A4: ${info}`);
  const text = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
  for (const words of ['Payslip', 'Sharma Stores', 'Priya Verma', `Period: ${month}/${year}`, 'Net pay', rupees(net)])
    assert.ok(text.includes(words), `${words} in the PDF:\n${text}`);
  // The buttons and the window's notices stay off the paper.
  assert.ok(!/\bPrint\b/.test(text.replace('Payslip', '')), text);
  assert.ok(!text.includes('offline billing'), `the offline notice is not printed:\n${text}`);
});

// WebKit's mock camera grants every capture without asking the view (a microphone too, which the
// shell refuses every page), so only the position's request reaches the shell here; the camera's
// decision is the same table, tested on its own (media_permissions_test).
test("the position is granted to the shell's own pages only, through the view's permission request", async (t) => {
  const shell = await startShell({ env: { KX_TEST_POSITION: position(150, 20) } });
  t.after(() => shell.close());
  const foreign = http.createServer((req, res) => {
    res.setHeader('content-type', 'text/html');
    res.end('<!doctype html><title>Elsewhere</title><p>Elsewhere</p>');
  });
  const port = await new Promise((resolve) => foreign.listen(0, '127.0.0.1', () => resolve(foreign.address().port)));
  t.after(() => {
    foreign.closeAllConnections();
    foreign.close();
  });
  // The accuracy in metres, or the error's code (1: permission denied).
  const ask = () =>
    shell.executeAsync(`const done = arguments[arguments.length - 1];
      navigator.geolocation.getCurrentPosition((p) => done(Math.round(p.coords.accuracy)), (e) => done('error ' + e.code), { timeout: 10000 });`);

  await shell.waitForPage('/login/');
  assert.equal(await ask(), 20);
  await shell.navigate(`http://127.0.0.1:${port}/elsewhere.html`);
  await until('the other page', async () => (await shell.execute('return document.title;')) === 'Elsewhere' || null, 15000);
  assert.equal(await ask(), 'error 1');
});
