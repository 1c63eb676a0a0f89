// The demo contractor's hall in the real window, as Vikram works it: "Export CSV" of the expense
// report lands in the desktop's download folder under the work order's name, with the hall's
// expenses; the partners dialog's "WhatsApp", clicked with the mouse, hands the invitation, with
// its exact share text and the fresh link, to the desktop browser once, and the window stays on
// the hall; the work order PDF and the site photo are previewed in place.
// Run by scripts/suites/50-shell-e2e.sh.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { LOCAL_ORIGIN, removeHome, sleep, startShell } from './lib.mjs';
import { homeWithBrowser } from './desktopHome.mjs';
import { mouseClick, photograph } from './counterShell.mjs';
import { startCloud } from './cloud.mjs';
import { screenshot, settledAt, submitPassword, until } from './signedInShell.mjs';

const VIKRAM = { email: 'vikram@kapoorconstructions.example', password: 'Kapoor@2025' };
const HALL = '4632c02c-8f6d-43f4-b932-9bfaaa14aac9';
const SHARE_TEXT = 'Join my work order on Kalvendrix (link expires in 24h): ';

const pageSays = (shell, text) => shell.execute(`return document.body.innerText.includes(${JSON.stringify(text)}) || null;`);
const pressButton = (shell, name) =>
  until(`"${name}"`, () => shell.execute(`const b = [...document.querySelectorAll('button')].find((x) => x.innerText.trim() === arguments[0] && !x.disabled);
    if (!b) return null; b.click(); return true;`, [name]), 30000);

test('the hall\'s expense CSV lands in Downloads and "WhatsApp" hands the invitation to the desktop browser', async (t) => {
  const cloud = await startCloud();
  const desktop = homeWithBrowser();
  let shell = null;
  t.after(async () => {
    await shell?.close({ keepHome: true });
    removeHome(desktop.home);
    await cloud.stop();
  });
  shell = await startShell({ home: desktop.home, env: cloud.shellEnv() });
  await shell.waitForPage('/login/');
  await submitPassword(shell, VIKRAM);
  await settledAt(shell, '/dashboard/');

  await shell.navigate(`${LOCAL_ORIGIN}/projects/_/?nativeId=${HALL}&tab=reports`);
  await until('the expense report', () => pageSays(shell, 'Expense Report'), 45000);
  await pressButton(shell, 'Export CSV');
  const csv = await until('the CSV in the downloads', () => readdirSync(desktop.downloads).find((n) => n.endsWith('.csv')) ?? null, 30000);
  assert.equal(csv, 'Sector 21 Community Hall expenses.csv');
  const text = readFileSync(path.join(desktop.downloads, csv), 'utf8');
  assert.ok(text.includes('Site tea and water'), text.slice(0, 400));
  assert.ok(text.includes('Paint House'), text.slice(0, 400));
  assert.deepEqual(readdirSync(desktop.downloads), [csv], 'nothing else was left in the folder');
  await screenshot(shell, 'projects-export-csv-shell');

  await shell.navigate(`${LOCAL_ORIGIN}/projects/_/?nativeId=${HALL}`);
  await until('the hall', () => pageSays(shell, 'Spent by Partner'), 45000);
  await until('"Partners"', () => shell.execute(`const b = [...document.querySelectorAll('button')].find((x) => x.innerText.trim().startsWith('Partners'));
    if (!b) return null; b.click(); return true;`), 30000);
  await pressButton(shell, 'Get share link');
  const link = await until('the share link', () => shell.execute(`return document.querySelector('input[aria-label="Share link"]')?.value || null;`), 30000);
  assert.match(link, /\/project-invite\/[A-Za-z0-9_-]{20,}$/);
  // The shell hands an address to the desktop browser only just after a real press in the window;
  // a script's click is no such press.
  await until('"WhatsApp"', () => shell.execute(`const b = [...document.querySelectorAll('button')].find((x) => x.innerText.trim() === 'WhatsApp' && !x.disabled);
    if (!b) return null; b.id = 'kx-whatsapp'; return true;`), 30000);
  await mouseClick(shell, '#kx-whatsapp');
  const chat = await until('the chat in the browser', () => desktop.openedAddresses()[0] ?? null, 30000);
  assert.ok(chat.startsWith('https://wa.me/?text='), chat);
  assert.equal(new URL(chat).searchParams.get('text'), SHARE_TEXT + link);
  await sleep(2000);
  assert.equal(desktop.openedAddresses().length, 1, 'the browser was given the chat once');
  assert.ok((await shell.url()).includes(`nativeId=${HALL}`), 'the window stays on the hall');
  await screenshot(shell, 'projects-whatsapp-shell');
});

// The pages allow no frames: a PDF is drawn on canvases by pdf.js, whose worker comes from the
// program's own bundle, and a picture is shown from the cloud's short-lived address.
test('the hall\'s work order PDF and site photo are previewed in place', async (t) => {
  const cloud = await startCloud();
  t.after(() => cloud.stop());
  const shell = await startShell({ env: cloud.shellEnv() });
  t.after(() => shell.close());
  await shell.waitForPage('/login/');
  await submitPassword(shell, VIKRAM);
  await settledAt(shell, '/dashboard/');
  await shell.navigate(`${LOCAL_ORIGIN}/projects/_/?nativeId=${HALL}&tab=documents`);
  await until('the documents', () => pageSays(shell, 'WO-2025-014.pdf'), 45000);

  const preview = (fileName) =>
    until(`"Preview" of ${fileName}`, () => shell.execute(`const row = [...document.querySelectorAll('[data-testid="document-row"]')].find((r) => r.innerText.includes(arguments[0]));
      const b = row && [...row.querySelectorAll('button')].find((x) => x.innerText.trim() === 'Preview');
      if (!b) return null; b.click(); return true;`, [fileName]), 30000);
  const failure = () => shell.execute(`return document.querySelector('[role="dialog"] [role="alert"]')?.innerText ?? null;`);

  await preview('WO-2025-014.pdf');
  // Drawn, and not blank: some pixels of the first page are dark (its text).
  const drawn = await until('the PDF drawn', async () => {
    const problem = await failure();
    if (problem) throw new Error(`the preview failed: ${problem}`);
    return shell.execute(`const holder = document.querySelector('[data-testid="pdf-preview"]');
      if (holder?.dataset.drawn !== 'true') return null;
      const canvas = holder.querySelector('canvas');
      const { width, height } = canvas;
      const pixels = canvas.getContext('2d').getImageData(0, 0, width, height).data;
      let dark = 0;
      for (let i = 0; i < pixels.length; i += 4) if (pixels[i] < 128 && pixels[i + 3] > 0) dark += 1;
      return { pages: holder.querySelectorAll('canvas').length, width, dark };`);
  }, 60000);
  assert.ok(drawn.pages >= 1 && drawn.width > 300, JSON.stringify(drawn));
  assert.ok(drawn.dark > 500, `the page carries its text: ${JSON.stringify(drawn)}`);
  await photograph(shell, 'projects-preview-pdf-shell');
  await shell.execute(`document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })); return true;`);
  await until('the dialog closed', () => shell.execute(`return document.querySelector('[role="dialog"]') ? null : true;`), 10000);

  await preview('Site photo roof slab.jpg');
  const picture = await until('the photo shown', async () => {
    const problem = await failure();
    if (problem) throw new Error(`the preview failed: ${problem}`);
    return shell.execute(`const img = document.querySelector('[data-testid="image-preview"]');
      return img?.complete && img.naturalWidth > 0 ? img.naturalWidth : null;`);
  }, 30000);
  assert.ok(picture > 100, `the photo's width: ${picture}`);
  await photograph(shell, 'projects-preview-photo-shell');
});
