// The owner's own profile in the real window: "Download my data" saves the business's ZIP in the
// desktop's download folder, and after a password change the PC keeps its session across a
// restart while the session it had before is refused.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readdirSync } from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';
import { LOCAL_ORIGIN, removeHome, startShell } from './lib.mjs';
import { homeWithBrowser } from './desktopHome.mjs';
import { cloudCall, startCloud } from './cloud.mjs';
import { DEMO_OWNER, screenshot, settledAt, submitPassword, type, until } from './signedInShell.mjs';

const run = promisify(execFile);
const NEW_PASSWORD = 'Bazaar@2027x';

const pageSays = (shell, text) => shell.execute(`return document.body.innerText.includes(${JSON.stringify(text)}) || null;`);

test("the owner's data export lands in the download folder, and a changed password keeps the PC signed in", async (t) => {
  const cloud = await startCloud();
  const { home, downloads } = homeWithBrowser();
  let shell = await startShell({ home, env: cloud.shellEnv() });
  t.after(async () => {
    await shell.close({ keepHome: true });
    removeHome(home);
    await cloud.stop();
  });
  await shell.waitForPage('/login/');
  await submitPassword(shell, DEMO_OWNER);
  await settledAt(shell, '/dashboard/');

  await shell.navigate(`${LOCAL_ORIGIN}/settings/profile/`);
  await until('the profile page', () => pageSays(shell, 'Download my data'), 30000);
  // The settings frame names the installed version.
  await until('the version badge', () => shell.execute(
    `return [...document.querySelectorAll('[title="Installed app version"]')].some((b) => /^v\\d/.test(b.innerText.trim())) || null;`), 15000);
  // The software painter can put the page on the screen a few seconds after its text is in place.
  await sleep(3000);
  await screenshot(shell, 'profile-1280');
  // The button is found by its text: the page has several outline buttons.
  await shell.execute(`[...document.querySelectorAll('button')].find((b) => b.innerText.trim() === 'Download my data').click();`);
  const zipName = `dravelle-data-export-${new Date().toISOString().slice(0, 10)}.zip`;
  await until('the ZIP in the downloads', () => (readdirSync(downloads).includes(zipName) ? true : null), 30000);
  await until('the notice', () => pageSays(shell, 'Data export downloaded'), 15000);
  // The moment of the export at both window sizes: the section with its button and the notice.
  await shell.execute(`[...document.querySelectorAll('h2,h3')].find((h) => h.innerText.trim() === 'Data & privacy').scrollIntoView({ block: 'start' });`);
  for (const [width, height] of [[1280, 800], [1024, 680]]) {
    await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, { width, height });
    await sleep(1500);
    await screenshot(shell, `profile-export-${width}x${height}`);
  }
  await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, { width: 1280, height: 800 });
  const listed = (await run('unzip', ['-l', path.join(downloads, zipName)])).stdout;
  for (const name of ['manifest.json', 'inventory.json', 'sales.json', 'customers.json', 'books.json']) assert.match(listed, new RegExp(name.replace('.', '\\.')));

  // The password is changed on the page; the PC takes the new session the cloud answers.
  const before = JSON.parse((await shell.invoke('load_native_tokens')).value);
  await type(shell, '#pw-current', DEMO_OWNER.password);
  await type(shell, '#pw-new', NEW_PASSWORD);
  await type(shell, '#pw-confirm', NEW_PASSWORD);
  await shell.execute(`[...document.querySelectorAll('button')].find((b) => b.innerText.trim() === 'Update password').click();`);
  await until('the new session in the token file', async () => {
    const now = JSON.parse((await shell.invoke('load_native_tokens')).value);
    return now.refreshToken !== before.refreshToken ? now : null;
  }, 30000);
  assert.equal(await pageSays(shell, 'Password changed but this device could not refresh its session.'), null);
  const refused = await cloudCall(cloud, 'POST', '/api/v1/auth/refresh', { body: { refreshToken: before.refreshToken } }).then(
    () => null,
    (error) => error,
  );
  assert.ok(refused, 'the session from before the change is refused');

  // Restarted on the same folders, the window opens signed in.
  await shell.close({ keepHome: true });
  shell = await startShell({ home, env: cloud.shellEnv() });
  await settledAt(shell, '/dashboard/');
  assert.equal(await pageSays(shell, 'Welcome back'), null);
});
