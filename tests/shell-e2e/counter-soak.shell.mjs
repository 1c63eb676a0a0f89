// The counter's promise through the page itself: bills scanned as a wedge scanner types and paid
// with F9 in the real shell while the cloud is down, the shell SIGKILLed at seeded random moments
// (alone, or with its web and network processes) and started again on the same folders. A bill
// counts as promised once its receipt has reached the printer — the raw queue of the private
// print scheduler the suite starts, whose device is this test's loopback listener. After the last
// restart every promised bill must be on the device exactly once and no number used twice; with
// the cloud back, each must reach it exactly once, no bill number twice.
// Run by scripts/suites/54-counter-shell.sh.
//
//   KX_FULL=1                  100 bills, 10 kills (the normal run: 25 bills, 3 kills)
//   KX_COUNTER_SOAK_BILLS, KX_COUNTER_SOAK_KILLS, KX_COUNTER_SOAK_SEED   other sizes, or a replay
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { appendFileSync, mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { LOCAL_ORIGIN, childPids, makeHome, rawPrinterListener, removeHome, sleep, startShell } from './lib.mjs';
import { cloudCall, startCloud } from './cloud.mjs';
import { inPage, loadEngine, localFirstScriptWithApi } from './localFirstProbe.mjs';
import { DEMO_OWNER, element, screenshot, until } from './signedInShell.mjs';
import { receiptTools } from './receiptTools.mjs';
import { bury, killNow, median, randomSource } from './soakHarness.mjs';
import {
  MAIN_BRANCH, ORG, RECEIPT_QUEUE, SCAN_BOX, bannerText, cartLines, deviceSales, scanBoxFocused, signInCashier,
  wedgeScan, windowFocused,
} from './counterShell.mjs';

const run = promisify(execFile);
const OUTPUT = path.join(path.dirname(fileURLToPath(import.meta.url)), 'output');
const FULL = process.env.KX_FULL === '1';
const BILLS = Number(process.env.KX_COUNTER_SOAK_BILLS ?? (FULL ? 100 : 25));
const KILLS = Number(process.env.KX_COUNTER_SOAK_KILLS ?? (FULL ? 10 : 3));
const SEED = Number(process.env.KX_COUNTER_SOAK_SEED ?? Math.floor(Math.random() * 2 ** 31));
// Main Bazaar items with stock for a hundred bills and more (a service among them).
const CODES = ['8906104500229', '8906104500076', '8906104500380', '8906104500205', '8906104500212', '8906104500427', '8906104500373', '8906104500397'];
const COUNTER = `${LOCAL_ORIGIN}/shop/b/_/invoices/new/?mode=counter`;
// A row cut off in the middle of a push stays SYNCING this long before a push takes it again.
const STUCK_AFTER_MS = 300_000;

class Killed extends Error {}

/** Asks `check` until it answers, giving up at once when the life it asks has been killed. */
async function waitIn(life, what, check, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    if (life.killed) throw new Killed(what);
    try {
      const value = await check();
      if (value) return value;
    } catch (error) {
      if (life.killed) throw new Killed(what);
      last = error;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}${last ? `: ${last.message}` : ''}`);
    await sleep(50);
  }
}

/** The bill barcode values a receipt carries: the printer's own Code 128 data, else read off its rasters. */
async function receiptCodes(tools, bytes, name) {
  const stream = tools.decodeEscPos(new Uint8Array(bytes));
  const codes = stream.barcodes.map((b) => b.value);
  if (codes.length > 0) return codes;
  mkdirSync(OUTPUT, { recursive: true });
  for (const [i, raster] of stream.rasters.entries()) {
    const png = path.join(OUTPUT, `${name}-${i}.png`);
    writeFileSync(png, tools.rasterToPng(raster, 1));
    codes.push(...(await tools.scanWithZbar(png)));
  }
  return codes;
}

class CounterSoak {
  constructor({ cloud, home, random, journal, listener }) {
    Object.assign(this, { cloud, home, random, journal, listener });
    this.answered = []; // bill numbers the banner showed
    this.billMs = 8000;
    this.bills = [];
    this.startMs = [];
    this.lives = [];
    this.lingering = 0;
    this.killedInBill = 0;
  }

  note(line) {
    appendFileSync(this.journal, `${new Date().toISOString()} ${line}\n`);
  }

  /** A shell on this PC's folders, at the counter with its scan box ready. */
  async open(env = {}) {
    const started = Date.now();
    const shell = await startShell({ home: this.home, env: { ...this.cloud.shellEnv(), ...env } });
    const [shellPid] = await childPids(shell.driverPid);
    const life = { shell, shellPid, killed: false, helperPids: [] };
    await shell.waitForPage('/', 60000);
    await shell.navigate(COUNTER);
    await element(shell, SCAN_BOX, 60000);
    // This PC's receipt printer, stored again in every life: a write just before a kill may be lost.
    await shell.execute(`localStorage.setItem('dravelle.print.devicePrinterIds', JSON.stringify({ receipt: arguments[0] })); return true;`, [RECEIPT_QUEUE]);
    await until('the scan box ready', async () => ((await scanBoxFocused(shell)) ? true : null), 20000);
    await sleep(1500); // the catalogue arrives from the device
    life.helperPids = await childPids(shellPid);
    this.startMs.push(Date.now() - started);
    this.note(`shell ${shellPid} at the counter after ${Date.now() - started} ms`);
    return life;
  }

  /** One bill: one or two codes scanned, F9, the banner, the receipt at the printer. */
  async bill(life) {
    const { shell } = life;
    const began = Date.now();
    const count = 1 + Math.floor(this.random() * 2);
    const codes = Array.from({ length: count }, () => CODES[Math.floor(this.random() * CODES.length)]);
    for (const code of codes) {
      const before = JSON.stringify(await cartLines(shell));
      await wedgeScan(shell, code);
      await waitIn(life, `the line for ${code}`, async () => JSON.stringify(await cartLines(shell)) !== before, 15000);
    }
    // On every third bill or so UPI is chosen with the key "2" once the scan box is left: the
    // wedge must hand a lone key on to the page. F9 still pays in cash, as its key says.
    const upi = this.random() < 0.35;
    if (upi) {
      await run('xdotool', ['key', 'End']);
      await waitIn(life, 'the scan box left', async () => !(await scanBoxFocused(shell)), 5000);
      await run('xdotool', ['key', '2']);
      await waitIn(life, 'UPI chosen', () => shell.execute(`return document.querySelector('[role="group"][aria-label="Pay"] [data-method="UPI"]')?.getAttribute('aria-pressed') === 'true' || null;`), 5000);
    }
    await waitIn(life, 'the offers answered', () => shell.execute(`return document.body.textContent.includes('Checking offers…') ? null : true;`), 15000);
    const previous = await bannerText(shell);
    const jobs = this.listener.jobs.length;
    await windowFocused(shell);
    await run('xdotool', ['key', 'F9']);
    const banner = await waitIn(life, 'the saved banner', async () => {
      const text = await bannerText(shell);
      return text && text !== previous && /^Bill saved — \S+/.test(text) ? text : null;
    }, 30000);
    const billNumber = banner.replace('Bill saved — ', '');
    this.answered.push({ billNumber, method: 'CASH' });
    this.note(`saved ${billNumber} (${codes.join(' ')}${upi ? ', UPI' : ''})`);
    await waitIn(life, `the receipt of ${billNumber}`, () => this.listener.jobs.length > jobs, 60000);
    this.note(`printed ${billNumber}, ${this.listener.jobs.length} receipts`);
    this.bills.push(Date.now() - began);
    this.billMs = this.billMs * 0.7 + (Date.now() - began) * 0.3;
  }

  /** Bills until the kill lands (or `cap` bills), the kill at a random moment of that span. */
  async billAndKill(life, target, mode) {
    const cap = Math.max(1, target * 2);
    const delay = Math.floor(this.random() * target * this.billMs);
    let inBill = false;
    const kill = new Promise((resolve) => {
      setTimeout(() => {
        life.killed = true;
        if (inBill) this.killedInBill += 1;
        killNow(mode === 'all' ? [...life.helperPids, life.shellPid] : [life.shellPid]);
        this.note(`kill ${mode} after ${delay} ms${inBill ? ' during a bill' : ''}`);
        resolve();
      }, delay);
    });
    let sold = 0;
    while (!life.killed && sold < cap) {
      inBill = true;
      try {
        await this.bill(life);
        sold += 1;
      } catch (error) {
        // The kill cut the bill: what had not reached the printer was never promised.
        if (!life.killed) {
          await screenshot(life.shell, 'counter-soak-failed').catch(() => undefined);
          throw error;
        }
      } finally {
        inBill = false;
      }
    }
    // When this life's bills are done first, the kill still comes, at the counter at rest.
    await kill;
    this.lingering += await bury(life.shell, [life.shellPid, ...life.helperPids]);
    return sold;
  }
}

test(`${BILLS} bills scanned and paid with F9 offline survive ${KILLS} kills of the shell; each promised bill reaches the cloud once`, async (t) => {
  assert.ok(process.env.CUPS_SERVER && process.env.KX_RECEIPT_PORT, 'the suite starts the print scheduler and names the listener port');
  const tools = await receiptTools();
  const listener = await rawPrinterListener(Number(process.env.KX_RECEIPT_PORT));
  t.after(() => listener.close());
  let cloud = await startCloud();
  t.after(() => cloud.stop());
  const home = makeHome();
  const journal = path.join(home.base, 'counter-soak-journal.txt');
  const soak = new CounterSoak({ cloud, home, random: randomSource(SEED), journal, listener });
  t.diagnostic(`seed ${SEED} (KX_COUNTER_SOAK_SEED replays it); journal ${journal}`);
  await localFirstScriptWithApi();
  const begun = Date.now();

  // Signed in once with the cloud there: the shop and its catalogue come down to this PC.
  let life = { shell: await startShell({ home, env: cloud.shellEnv() }) };
  let passed = false;
  t.after(async () => {
    if (!life.closed) await life.shell.close({ keepHome: true }).catch(() => undefined);
    if (passed) removeHome(home); // a failed run keeps its folders and journal for a look
  });
  await life.shell.waitForPage('/login/');
  await signInCashier(life.shell);
  await life.shell.close({ keepHome: true });

  // The cloud goes away, its data kept.
  const data = cloud.data;
  await cloud.stop({ keepData: true });

  for (let kill = 0; kill < KILLS; kill += 1) {
    life = await soak.open();
    const promised = listener.jobs.length;
    const target = Math.max(1, Math.ceil((BILLS - promised) / (KILLS + 1 - kill)));
    soak.lives.push(await soak.billAndKill(life, target, kill % 2 === 0 ? 'shell' : 'all'));
    life.closed = true;
  }

  life = await soak.open();
  while (listener.jobs.length < BILLS) await soak.bill(life);
  await sleep(3000); // a receipt still on its way through the scheduler
  const offline = await deviceSales(life.shell);
  const numbers = offline.map((sale) => sale.billNumber);
  assert.equal(new Set(numbers).size, numbers.length, `a device bill number was used twice: ${numbers.join(' ')}`);
  const byCode = new Map();
  for (const sale of offline) {
    const code = tools.billNumberToBarcodeValue(sale.billNumber, { invoiceKind: 'TAX', seriesDigit: 1 });
    byCode.set(code, [...(byCode.get(code) ?? []), sale]);
  }
  const promised = [];
  const faults = [];
  for (const [i, job] of listener.jobs.entries()) {
    const codes = [...new Set(await receiptCodes(tools, job, `counter-soak-${i}`))];
    const sales = codes.flatMap((code) => byCode.get(code) ?? []);
    if (sales.length !== 1) faults.push(`receipt ${i} (${codes.join(' ') || 'no barcode'}): ${sales.length} bills on the device`);
    else promised.push(sales[0]);
  }
  assert.deepEqual(faults, [], 'each printed receipt is one bill on the device');
  const promisedIds = promised.map((sale) => sale.id);
  assert.equal(new Set(promisedIds).size, promisedIds.length, 'a bill was printed twice');
  assert.ok(offline.every((sale) => sale.pending), 'every bill waits for the cloud');
  // Every bill the banner answered for is there too, paid in cash.
  const byNumber = new Map(offline.map((sale) => [sale.billNumber, sale]));
  const lost = soak.answered.filter(({ billNumber }) => !byNumber.has(billNumber)).map(({ billNumber }) => billNumber);
  assert.deepEqual(lost, [], 'bills the banner answered for are missing on the device');
  const misPaid = soak.answered.filter(({ billNumber, method }) => byNumber.get(billNumber).method !== method);
  assert.deepEqual(misPaid, [], 'bills paid otherwise than F9 pays');
  t.diagnostic(
    `${promised.length} bills promised, ${soak.answered.length} answered, ${offline.length} on the device; ` +
      `${soak.killedInBill} kills during a bill, ${soak.lingering} helper processes outlived their shell; ` +
      `bills per life ${soak.lives.join(' ')}; start to counter median ${median(soak.startMs)} ms, bill median ${median(soak.bills)} ms; ` +
      `offline phase ${Math.round((Date.now() - begun) / 1000)} s`,
  );
  await life.shell.close({ keepHome: true });

  // Online again: the cloud back on its data, the shell started. Its own synchronisation sends
  // the bills; a bill cut off in the middle of a push (only possible if a kill fell between a
  // push's start and its refusal) waits until it counts as stuck, so after a while the page's
  // clock is set past that age, as on the next day, and the engine is asked to finish.
  cloud = await startCloud({ data });
  life = await soak.open();
  const reached = async () => (await cloudCall(cloud, 'GET', `/_test/sync/summary?orgId=${ORG}`)).sales;
  const arrived = await until('the bills at the cloud', async () => ((await reached()) >= offline.length ? true : null), 90000).catch(() => false);
  if (!arrived) {
    const owner = await cloudCall(cloud, 'POST', '/api/v1/auth/login', { body: DEMO_OWNER, headers: { 'X-Kalvendrix-Client': 'native' } });
    soak.note(`${await reached()} of ${offline.length} bills at the cloud after 90 s; the clock moves on`);
    await life.shell.execute(`const real = Date.now.bind(Date); Date.now = () => real() + arguments[0]; return true;`, [STUCK_AFTER_MS + 60_000]);
    await loadEngine(life.shell, { withApi: true });
    await inPage(life.shell, `async (lf, orgId, branchId, token, origin) => {
      lf.api.setApiRuntime({ configuredCloudOrigin: () => origin, defaultCloudOrigin: () => origin });
      lf.api.setActiveOrganizationId(orgId);
      lf.api.setActiveBranchId(branchId);
      lf.api.setAccessTokenProvider(async () => token);
      lf.setSyncSession(lf.noSyncSession);
      for (let round = 0; round < 10; round += 1) await lf.getSyncEngine().runSync(orgId, { force: true });
      return true;
    }`, [ORG, MAIN_BRANCH, owner.native.accessToken, cloud.origin]);
  }
  await sleep(3000);
  const summary = await cloudCall(cloud, 'GET', `/_test/sync/summary?orgId=${ORG}`);
  assert.equal(summary.sales, offline.length, 'the cloud holds each bill of the device');
  assert.deepEqual(summary.kinds['sale.create'], { records: offline.length, applications: offline.length });
  assert.equal(summary.distinctSaleClientIds, offline.length);
  assert.equal(summary.distinctBillNumbers, offline.length, 'a bill number was used twice at the cloud');
  const owner = await cloudCall(cloud, 'POST', '/api/v1/auth/login', { body: DEMO_OWNER, headers: { 'X-Kalvendrix-Client': 'native' } });
  const page = await cloudCall(cloud, 'GET', '/api/v1/sync/pull?windowDays=3650', {
    headers: { Authorization: `Bearer ${owner.native.accessToken}`, 'X-Organization-Id': ORG },
  });
  const atCloud = page.sales.map((sale) => String(sale.id));
  const wrong = promisedIds.filter((id) => atCloud.filter((x) => x === id).length !== 1);
  assert.deepEqual(wrong, [], 'promised bills not at the cloud exactly once');
  const cloudNumbers = page.sales.map((sale) => sale.billNumber);
  assert.equal(new Set(cloudNumbers).size, cloudNumbers.length, 'a bill number twice at the cloud');
  life.closed = true;
  await life.shell.close({ keepHome: true });
  passed = true;
  t.diagnostic(`whole run ${Math.round((Date.now() - begun) / 1000)} s`);
});
