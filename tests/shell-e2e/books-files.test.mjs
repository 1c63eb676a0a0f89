// The books' files in the real window: the trial balance's "CSV" pressed twice leaves two files in
// the desktop's download folder (none overwritten), and closing the month saves the accountant's
// pack there as one ZIP whose entries are the export jobs' files by the SHA-256 each job lists.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { LOCAL_ORIGIN, removeHome, startShell } from './lib.mjs';
import { homeWithBrowser } from './desktopHome.mjs';
import { cloudCall, startCloud } from './cloud.mjs';
import { ORG } from './counterShell.mjs';
import { DEMO_OWNER, screenshot, settledAt, submitPassword, until } from './signedInShell.mjs';

const run = promisify(execFile);

const pageSays = (shell, text) => shell.execute(`return document.body.innerText.includes(${JSON.stringify(text)}) || null;`);
const press = (shell, label) =>
  shell.execute(
    `const b = [...document.querySelectorAll('button')].find((x) => x.innerText.trim() === arguments[0] && !x.disabled);
     if (!b) return null; b.click(); return true;`,
    [label],
  );

// This India month as the books name it: "122026".
function thisPeriod() {
  const india = new Date(Date.now() + 330 * 60_000).toISOString();
  return `${india.slice(5, 7)}${india.slice(0, 4)}`;
}

test("the books' CSV twice makes two files, and the month's close saves the accountant's pack", async (t) => {
  const cloud = await startCloud();
  const { home, downloads } = homeWithBrowser();
  const shell = await startShell({ home, env: cloud.shellEnv() });
  const unpacked = mkdtempSync(path.join(tmpdir(), 'kx-ca-pack-'));
  t.after(async () => {
    await shell.close({ keepHome: true });
    removeHome(home);
    rmSync(unpacked, { recursive: true, force: true });
    await cloud.stop();
  });
  await shell.waitForPage('/login/');
  await submitPassword(shell, DEMO_OWNER);
  await settledAt(shell, '/dashboard/');
  const period = thisPeriod();

  await shell.navigate(`${LOCAL_ORIGIN}/books/?area=accounts&section=trial-balance&period=${period}`);
  await until('the trial balance', () => pageSays(shell, 'Trial balance · balanced'), 30000);
  for (let n = 1; n <= 2; n += 1) {
    await until('the CSV button', () => press(shell, 'CSV'), 15000);
    await until(`CSV file ${n}`, () => {
      const files = readdirSync(downloads).filter((f) => f.startsWith('trial-balance-ledgers') && f.endsWith('.csv'));
      return files.length === n ? files : null;
    }, 30000);
  }
  const csvs = readdirSync(downloads).filter((f) => f.startsWith('trial-balance-ledgers'));
  for (const name of csvs) assert.match(readFileSync(path.join(downloads, name), 'utf8'), /^"Code","Account","Type","Debit","Credit"/);

  await shell.navigate(`${LOCAL_ORIGIN}/books/?area=overview&section=trial-balance&period=${period}`);
  await until('the close card', () => pageSays(shell, 'Ready for CA review'), 30000);
  await until('the close button', () => press(shell, 'Close this month & download CA pack'), 15000);
  await until('the close notice', () => pageSays(shell, 'CA pack ready — download all 10 files as ZIP or open Export jobs.'), 30000);
  await screenshot(shell, 'books-closed-1280');
  await until('the pack button', () => press(shell, 'Download all 10 (ZIP)'), 15000);
  const zipName = `ca-pack-${period}.zip`;
  await until('the pack in the downloads', () => (readdirSync(downloads).includes(zipName) ? true : null), 30000);

  const signedIn = await cloudCall(cloud, 'POST', '/api/v1/auth/login', { body: DEMO_OWNER, headers: { 'X-Kalvendrix-Client': 'native' } });
  const jobs = await cloudCall(cloud, 'GET', '/api/v1/exports', {
    headers: { Authorization: `Bearer ${signedIn.native.accessToken}`, 'X-Organization-Id': ORG },
  });
  const packed = jobs.filter((j) => j.templateId === 'CA_PACKAGE');
  assert.equal(packed.length, 10);
  // The ZIP may still be being written when its name first shows; unzip waits for a whole one.
  await until('a whole ZIP', () => run('unzip', ['-q', '-o', path.join(downloads, zipName), '-d', unpacked]).then(() => true, () => null), 15000);
  assert.deepEqual(readdirSync(unpacked).sort(), [...packed.map((j) => j.fileName), 'SHA256SUMS', 'manifest.json'].sort());
  for (const job of packed) {
    assert.equal(createHash('sha256').update(readFileSync(path.join(unpacked, job.fileName))).digest('hex'), job.checksum, job.fileName);
  }
});
