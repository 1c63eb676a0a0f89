// Priya punches with a photo in the real window, the position scripted by KX_TEST_POSITION and
// the camera answered by the test builds' fixed picture: at 150 m from the shop's door (±20 m)
// she is checked in and the cloud holds a 640 × 480 JPEG within 150 KB with its dark band at the
// foot; at 230 m (±50 m) the page confirms for 12 s and then refuses with the fence's words.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { LOCAL_ORIGIN, startShell } from './lib.mjs';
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
