// The demo contractor's hall in the real window, as Vikram works it: "Export CSV" of the expense
// report lands in the desktop's download folder under the work order's name, with the hall's
// expenses; the partners dialog's "WhatsApp" hands the invitation, with its exact share text and
// the fresh link, to the desktop browser once, and the window stays on the hall.
// Run by scripts/suites/50-shell-e2e.sh with KX_PROJECTS_SHELL_E2E=1, until it has run green in the real window.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { LOCAL_ORIGIN, removeHome, sleep, startShell } from './lib.mjs';
import { homeWithBrowser } from './desktopHome.mjs';
import { startCloud } from './cloud.mjs';
import { screenshot, settledAt, submitPassword, until } from './signedInShell.mjs';

const VIKRAM = { email: 'vikram@kapoorconstructions.example', password: 'Kapoor@2025' };
const HALL = '4632c02c-8f6d-43f4-b932-9bfaaa14aac9';
const SHARE_TEXT = 'Join my work order on Kalvendrix (link expires in 24h): ';

const pageSays = (shell, text) => shell.execute(`return document.body.innerText.includes(${JSON.stringify(text)}) || null;`);
const pressButton = (shell, name) =>
  until(`"${name}"`, () => shell.execute(`const b = [...document.querySelectorAll('button')].find((x) => x.innerText.trim() === arguments[0] && !x.disabled);
    if (!b) return null; b.click(); return true;`, [name]), 30000);

const HELD = process.env.KX_PROJECTS_SHELL_E2E === '1' ? false : 'not yet run in the real window; set KX_PROJECTS_SHELL_E2E=1';

test('the hall\'s expense CSV lands in Downloads and "WhatsApp" hands the invitation to the desktop browser', { skip: HELD }, async (t) => {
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
  await pressButton(shell, 'WhatsApp');
  const chat = await until('the chat in the browser', () => desktop.openedAddresses()[0] ?? null, 30000);
  assert.ok(chat.startsWith('https://wa.me/?text='), chat);
  assert.equal(new URL(chat).searchParams.get('text'), SHARE_TEXT + link);
  await sleep(2000);
  assert.equal(desktop.openedAddresses().length, 1, 'the browser was given the chat once');
  assert.ok((await shell.url()).includes(`nativeId=${HALL}`), 'the window stays on the hall');
  await screenshot(shell, 'projects-whatsapp-shell');
});
