// The books' files in the real window: the trial balance's "CSV" pressed twice leaves two files in
// the desktop's download folder (none overwritten), and closing the month saves the accountant's
// pack there as one ZIP whose entries are the export jobs' files by the SHA-256 each job lists;
// a frozen GSTR-1 downloads as its JSON once the pre-flight question is accepted, and the trial
// balance's PDF job lands beside it with the ledger's totals on its page.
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

const GSTIN = '08AAKFS4321M1ZV';

// The web view's own question (a confirm() under automation), read and accepted through the
// driver; only the driver's prompt calls are made while it is open, since any other would
// dismiss it.
async function acceptQuestion(shell) {
  let text = null;
  await until('the question', async () => {
    text = await shell.wd('GET', `/session/${shell.sessionId}/alert/text`).catch(() => null);
    return text;
  }, 30000);
  await shell.wd('POST', `/session/${shell.sessionId}/alert/accept`, {});
  return text;
}

test("a frozen GSTR-1 saves its JSON after the pre-flight question, and the trial balance's PDF lands in the downloads", async (t) => {
  const cloud = await startCloud();
  const { home, downloads } = homeWithBrowser();
  const shell = await startShell({ home, env: cloud.shellEnv() });
  t.after(async () => {
    await shell.close({ keepHome: true });
    removeHome(home);
    await cloud.stop();
  });
  const signedIn = await cloudCall(cloud, 'POST', '/api/v1/auth/login', { body: DEMO_OWNER, headers: { 'X-Kalvendrix-Client': 'native' } });
  const headers = { Authorization: `Bearer ${signedIn.native.accessToken}`, 'X-Organization-Id': ORG };
  // May 2026: one B2B tax bill, then the return drafted, reviewed and frozen (the demo's
  // compliance guard exports only a frozen return).
  await cloudCall(cloud, 'POST', '/_test/shop/records', {
    body: {
      orgId: ORG,
      records: {
        sales: [{
          id: 'shell-gst-b2b', billNumber: 'SS/T/shell-gst-b2b', invoiceKind: 'TAX', paymentMethod: 'CASH', totalRupees: 1180,
          pricingJson: { cgstRupees: 90, sgstRupees: 90 }, createdAt: '2026-05-10T06:00:00.000Z', customerGstin: '08AAAPS0000A1ZP',
          items: [{ name: 'Toor Dal', qty: 1, priceRupees: 1180 }],
        }],
      },
    },
  });
  await cloudCall(cloud, 'POST', '/api/v1/accounting/integration', { body: { action: 'sync' }, headers });
  for (const action of ['draft', 'review', 'freeze']) {
    await cloudCall(cloud, 'POST', '/api/v1/compliance/preparation', { body: { action, periodKey: '2026-05', artifactType: 'GSTR1' }, headers });
  }

  await shell.waitForPage('/login/');
  await submitPassword(shell, DEMO_OWNER);
  await settledAt(shell, '/dashboard/');
  await shell.navigate(`${LOCAL_ORIGIN}/books/?area=gst&section=export&period=052026`);
  await until('the pre-flight warning', () => pageSays(shell, '1 warning — review before portal filing'), 30000);
  await screenshot(shell, 'books-gst-export-shell');
  // Pressed after the script returns, so the question opens outside the driver's call.
  await shell.execute(
    `const row = document.querySelector('[data-testid="gst-download-GSTR1"]');
     const b = [...row.querySelectorAll('button')].find((x) => x.innerText.trim() === 'Download');
     setTimeout(() => b.click(), 50); return true;`,
  );
  const question = await acceptQuestion(shell);
  assert.match(question, /^Pre-flight found 1 warning for GSTR-1 \(Outward sales\):\n\n• /);
  const jsonName = `GSTR1_${GSTIN}_052026.json`;
  await until('the return in the downloads', () => (readdirSync(downloads).includes(jsonName) ? true : null), 30000);
  const file = await until('a whole return', () => {
    try { return JSON.parse(readFileSync(path.join(downloads, jsonName), 'utf8')); } catch { return null; }
  }, 15000);
  assert.equal(file.returnType, 'GSTR1');
  assert.equal(file.gstin, GSTIN);
  assert.equal(file.period, '052026');
  const b2b = file.rows.find((r) => r.id === 'b2b');
  assert.equal(b2b?.count, 1, JSON.stringify(file.rows));
  assert.equal(Number(b2b?.taxablePaise), 100000);
  await until('the export notice', () => pageSays(shell, 'GSTR1 JSON ready for 052026.'), 15000);

  // The trial balance of this month as a PDF export job.
  const period = thisPeriod();
  await shell.navigate(`${LOCAL_ORIGIN}/books/?area=accounts&section=trial-balance&period=${period}`);
  await until('the trial balance', () => pageSays(shell, 'Trial balance · balanced'), 30000);
  await until('the PDF button', () => press(shell, 'PDF (ledgers)'), 15000);
  const pdfName = await until('the PDF in the downloads', () => readdirSync(downloads).find((f) => f.endsWith('.pdf')) ?? null, 30000);
  await until('the PDF notice', () => pageSays(shell, 'Trial balance export downloaded.'), 15000);
  const text = await until('a readable PDF', () =>
    run('pdftotext', ['-layout', path.join(downloads, pdfName), '-']).then((r) => r.stdout, () => null), 15000);
  // The month as the page bounds it: from its first to the next month's first India midnight.
  const [mm, yyyy] = [Number(period.slice(0, 2)), Number(period.slice(2))];
  const bound = (m) => new Date(Date.UTC(yyyy, m, 1) - 330 * 60_000).toISOString();
  const tb = await cloudCall(cloud, 'GET', `/api/v1/books/reports?report=trial-balance&from=${bound(mm - 1)}&to=${bound(mm)}`, { headers });
  assert.equal(tb.totalDebitPaise, tb.totalCreditPaise);
  const grand = (Number(tb.totalDebitPaise) / 100).toFixed(2);
  assert.match(text, new RegExp(`Grand total\\s+${grand.replace('.', '\\.')}\\s+${grand.replace('.', '\\.')}`), text.slice(-2000));
  await screenshot(shell, 'books-trial-balance-pdf-shell');
});
