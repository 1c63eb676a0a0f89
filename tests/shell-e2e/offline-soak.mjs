// No bill that was answered as saved is ever lost or sent twice. The real shell bills offline
// through the counter's own path (the API client hands the bill to the device's writer), and is
// killed with SIGKILL at random moments, then started again on the same folders. Every bill the
// page answered for is noted here, in the test process, the moment the answer arrives. After the
// last restart each noted bill must be on the device with its number, no number used twice; then
// the network comes back, and every bill on the device must reach the cloud stand-in exactly once.
//
//   KX_FULL=1            300 bills, 20 kills (the normal run is smaller)
//   KX_SOAK_SALES, KX_SOAK_KILLS, KX_SOAK_SEED   other sizes, or replay one run's kill moments
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { appendFileSync } from 'node:fs';
import path from 'node:path';
import { childPids, makeHome, removeHome, sleep, startShell } from './lib.mjs';
import { cloudCall, startCloud } from './cloud.mjs';
import { DEMO_OWNER } from './signedInShell.mjs';
import { inPage, loadEngine, localFirstScriptWithApi } from './localFirstProbe.mjs';
import { alive, median, randomSource } from './soakHarness.mjs';

const FULL = process.env.KX_FULL === '1';
const SALES = Number(process.env.KX_SOAK_SALES ?? (FULL ? 300 : 120));
const KILLS = Number(process.env.KX_SOAK_KILLS ?? (FULL ? 20 : 8));
const SEED = Number(process.env.KX_SOAK_SEED ?? Math.floor(Math.random() * 2 ** 31));

// The demo shop of the stand-in and its main branch.
const ORG = 'fdc8fff4-f859-45dd-bf12-7c5d810a9820';
const BRANCH = '41c4ff31-b3bf-479f-aae1-1d36c9694373';
const STOCK_ROWS = 20;
// How long a row may stay SYNCING before a push takes it again.
const STUCK_AFTER_MS = 300_000;
const LOCAL_BILL = /^[A-Z]+\/\d\d-\d\d\/\d{4,}$/;

async function signIn(cloud) {
  const answer = await cloudCall(cloud, 'POST', '/api/v1/auth/login', { body: DEMO_OWNER, headers: { 'X-Kalvendrix-Client': 'native' } });
  return answer.native.accessToken;
}

// The page's surroundings as a signed-in shop page has them: the shop and branch chosen, the
// session's token, a session the engine may synchronise with. The cloud is this test's own
// stand-in, on a port of its own.
const preparePage = `async (lf, orgId, branchId, token, cloudOrigin) => {
  lf.api.setApiRuntime({ configuredCloudOrigin: () => cloudOrigin, defaultCloudOrigin: () => cloudOrigin });
  lf.api.setActiveOrganizationId(orgId);
  lf.api.setActiveBranchId(branchId);
  lf.api.setAccessTokenProvider(async () => token);
  lf.setSyncSession(lf.noSyncSession);
  return lf.api.getApiRuntime().isOnline();
}`;

// One bill as the counter sends it: blank bill number, so the device numbers it.
const sellScript = `const [bill, done] = arguments;
  const base = bill.invoiceKind === 'RETAIL' ? '/api/v1/shop/retail-invoices' : '/api/v1/shop/tax-invoices';
  window.KxLocalFirst.api.apiFetch(base, {
    method: 'POST',
    headers: { 'Idempotency-Key': bill.clientId },
    body: JSON.stringify(bill),
  }).then(
    (sale) => done({ ok: true, id: sale && sale.id, billNumber: sale && sale.billNumber }),
    (error) => done({ ok: false, error: String(error && error.message ? error.message : error) }));`;

function billRequest(n, random) {
  const retail = n % 5 === 4;
  const lines = 1 + Math.floor(random() * 3);
  const items = Array.from({ length: lines }, (_, i) => {
    const row = (n * 3 + i) % STOCK_ROWS;
    return {
      name: `Item ${String(row).padStart(6, '0')}`,
      qty: 1 + ((n + i) % 2),
      priceRupees: 10,
      inventoryItemId: `inv-${String(row).padStart(6, '0')}`,
      sku: `SKU-${String(row).padStart(6, '0')}`,
    };
  });
  const total = items.reduce((sum, item) => sum + item.qty * item.priceRupees, 0);
  const clientId = crypto.randomUUID();
  return {
    clientId,
    idempotencyKey: clientId,
    customerId: null,
    // Every seventh bill has a walk-in customer by mobile number; the same few numbers recur.
    customerName: n % 7 === 3 ? 'Asha' : null,
    customerPhone: n % 7 === 3 ? `+91 98765 4321${n % 3}` : null,
    customerGstin: null,
    staffId: null,
    salesBoyName: null,
    issueInvoice: true,
    invoiceKind: retail ? 'RETAIL' : 'TAX',
    discountRupees: 0,
    taxRatePercent: retail ? 0 : 5,
    taxIncluded: !retail,
    paymentMethod: n % 3 === 0 ? 'UPI' : 'CASH',
    skipOffer: true,
    paidRupees: total,
    totalRupees: total,
    gstRupees: 0,
    billNumber: '',
    // Tells the bills apart at the stand-in, whatever identifier they arrive with.
    notes: `soak bill ${n}`,
    items,
  };
}

/** What the device holds: every sale with its number and note, and the outbox rows. */
const readDevice = `async (lf, orgId) => {
  const db = lf.getLocalDb();
  const sales = await db.getAll('sales', orgId);
  const outbox = await db.listOutbox(orgId);
  return {
    sales: sales.map((s) => ({ id: String(s.id), billNumber: s.billNumber ?? null, notes: s.notes ?? null, pending: s._pendingSync === true })),
    outbox: outbox.map((r) => ({ id: r.id, kind: r.kind, status: r.status, lastError: r.lastError ?? null })),
    // The rows this run wrote; the demo shop's own catalogue comes down beside them.
    stock: (await db.getAll('inventory', orgId)).filter((row) => String(row.id).startsWith('inv-')).length,
  };
}`;

class Soak {
  constructor({ cloud, home, random, journal }) {
    this.cloud = cloud;
    this.home = home;
    this.random = random;
    this.journal = journal;
    this.saved = new Map(); // clientId → {billNumber, n}, the bills the page answered for
    this.attempted = 0;
    this.killedInFlight = 0;
    this.lingering = 0;
    this.saleMs = 150;
    this.lives = [];
    this.startMs = [];
    this.billMs = [];
  }

  note(line) {
    appendFileSync(this.journal, `${new Date().toISOString()} ${line}\n`);
  }

  async open() {
    const started = Date.now();
    const shell = await startShell({ home: this.home, env: { ...this.cloud.shellEnv(), DBUS_SESSION_BUS_ADDRESS: '' } });
    await shell.waitForPage('/login/', 60000);
    const [shellPid] = await childPids(shell.driverPid);
    this.startMs.push(Date.now() - started);
    this.note(`shell ${shellPid} up after ${Date.now() - started} ms`);
    return { shell, shellPid };
  }

  async prepare(life, token) {
    await loadEngine(life.shell, { withApi: true });
    await inPage(life.shell, preparePage, [ORG, BRANCH, token, this.cloud.origin]);
    // Its web and network processes, known before any kill so the kill is one instant.
    life.helperPids = await childPids(life.shellPid);
  }

  async sellOne(shell) {
    const n = this.attempted;
    this.attempted += 1;
    const bill = billRequest(n, this.random);
    const began = Date.now();
    const answer = await shell.executeAsync(sellScript, [bill]);
    if (!answer.ok) throw new Error(`bill ${n}: ${answer.error}`);
    // Answered as saved: from here on the cashier may have printed it.
    this.saved.set(bill.clientId, { billNumber: answer.billNumber, n });
    this.note(`saved ${n} ${bill.clientId} ${answer.billNumber}`);
    assert.equal(answer.id, bill.clientId, `bill ${n} kept its client identifier`);
    assert.match(String(answer.billNumber), LOCAL_BILL, `bill ${n} got a device number`);
    this.billMs.push(Date.now() - began);
    this.saleMs = this.saleMs * 0.8 + (Date.now() - began) * 0.2;
  }

  /** Bills until the kill lands (or `cap` bills), the kill at a random moment of that span. */
  async billAndKill(life, target, mode) {
    const cap = Math.max(1, target * 2);
    const delay = Math.floor(this.random() * cap * this.saleMs);
    let killed = false;
    let inFlight = false;
    const kill = new Promise((resolve) => {
      setTimeout(() => {
        killed = true;
        if (inFlight) this.killedInFlight += 1;
        const victims = mode === 'all' ? [...life.helperPids, life.shellPid] : [life.shellPid];
        for (const pid of victims) {
          try { process.kill(pid, 'SIGKILL'); } catch { /* already gone */ }
        }
        this.note(`kill ${mode} after ${delay} ms${inFlight ? ' during a bill' : ''}`);
        resolve();
      }, delay);
    });
    let sold = 0;
    while (!killed && sold < cap) {
      inFlight = true;
      try {
        await this.sellOne(life.shell);
        sold += 1;
      } catch (error) {
        // The kill cut the call: whatever was not answered was never promised.
        if (!killed) throw error;
      } finally {
        inFlight = false;
      }
    }
    await kill;
    await this.bury(life);
    return sold;
  }

  /** Ends the driver of a killed shell and waits until none of the shell's processes is left. */
  async bury(life) {
    await life.shell.close({ keepHome: true });
    const pids = [life.shellPid, ...(life.helperPids ?? [])];
    const deadline = Date.now() + 15000;
    while (pids.some(alive) && Date.now() < deadline) await sleep(50);
    // A helper process that outlives its shell would share the data folder with the next one.
    for (const pid of pids.filter(alive)) {
      this.lingering += 1;
      try { process.kill(pid, 'SIGKILL'); } catch { /* already gone */ }
    }
  }

  /** Every bill answered so far is on the device with the number it was answered with. */
  async checkDevice(shell, when) {
    const device = await inPage(shell, readDevice, [ORG]);
    const byId = new Map(device.sales.map((sale) => [sale.id, sale]));
    const missing = [];
    for (const [id, { billNumber, n }] of this.saved) {
      const sale = byId.get(id);
      if (!sale) missing.push(`bill ${n} (${billNumber})`);
      else assert.equal(sale.billNumber, billNumber, `${when}: bill ${n} kept its number`);
    }
    assert.deepEqual(missing, [], `${when}: bills answered as saved are missing on the device`);
    return device;
  }
}

test(`${SALES} offline bills survive ${KILLS} kills of the shell and reach the cloud exactly once`, async (t) => {
  const cloud = await startCloud({ port: 0 });
  t.after(() => cloud.stop());
  const home = makeHome();
  const journal = path.join(home.base, 'soak-journal.txt');
  const soak = new Soak({ cloud, home, random: randomSource(SEED), journal });
  t.diagnostic(`seed ${SEED} (KX_SOAK_SEED replays it); journal ${journal}`);
  await localFirstScriptWithApi(); // bundled once, before the clock of the first life runs
  await cloudCall(cloud, 'POST', '/_test/sync/inventory', { body: { orgId: ORG, count: STOCK_ROWS, quantity: 100000 } });
  const token = await signIn(cloud);
  const begun = Date.now();

  // Prepared for offline billing: a first synchronisation brings the catalogue to the device.
  let life = await soak.open();
  let closed = false;
  let passed = false;
  t.after(async () => {
    if (!closed) await life.shell.close({ keepHome: true });
    // A failed run keeps its folders and journal for a look.
    if (passed) removeHome(home);
  });
  await soak.prepare(life, token);
  await inPage(life.shell, `async (lf, orgId) => lf.getSyncEngine().runSync(orgId, { force: true })`, [ORG]);
  const prepared = await inPage(life.shell, readDevice, [ORG]);
  assert.equal(prepared.stock, STOCK_ROWS, 'the catalogue reached the device');

  // The network goes away: every cloud call now fails as a cut connection does. The page still
  // believes it is online, so each bill also starts a synchronisation that fails.
  await cloudCall(cloud, 'POST', '/_test/rules', { body: { path: '/api/', match: 'prefix', drop: 'before' } });

  for (let kill = 0; kill < KILLS; kill += 1) {
    if (kill > 0) {
      life = await soak.open();
      // Sometimes the shell dies while the page is still starting up.
      if (soak.random() < 0.15) {
        const delay = Math.floor(soak.random() * 1500);
        const loading = soak.prepare(life, token).catch(() => undefined);
        await sleep(delay);
        life.helperPids ??= await childPids(life.shellPid);
        process.kill(life.shellPid, 'SIGKILL');
        soak.note(`kill while starting, after ${delay} ms`);
        await loading;
        await soak.bury(life);
        soak.lives.push(0);
        continue;
      }
      await soak.prepare(life, token);
      await soak.checkDevice(life.shell, `after restart ${kill}`);
    }
    const left = Math.max(0, SALES - soak.saved.size);
    const target = Math.max(1, Math.ceil(left / (KILLS - kill)));
    soak.lives.push(await soak.billAndKill(life, target, kill % 2 === 0 ? 'shell' : 'all'));
  }

  life = await soak.open();
  await soak.prepare(life, token);
  while (soak.saved.size < SALES) await soak.sellOne(life.shell);
  const offline = await soak.checkDevice(life.shell, 'after the last restart');
  const localNumbers = offline.sales.map((sale) => sale.billNumber);
  assert.equal(new Set(localNumbers).size, localNumbers.length, 'a device bill number was used twice');
  const outboxIds = new Set(offline.outbox.filter((row) => row.kind === 'sale.create').map((row) => row.id));
  const unqueued = offline.sales.filter((sale) => !outboxIds.has(sale.id)).map((sale) => sale.billNumber);
  assert.deepEqual(unqueued, [], 'bills on the device without their outbox row');
  t.diagnostic(
    `${soak.saved.size} bills answered, ${offline.sales.length} on the device, ${soak.killedInFlight} kills during a bill, ` +
      `${soak.lingering} helper processes outlived their shell; bills per life ${soak.lives.join(' ')}; ` +
      `offline phase ${Math.round((Date.now() - begun) / 1000)} s, shell start median ${median(soak.startMs)} ms, ` +
      `bill median ${median(soak.billMs)} ms`,
  );

  await life.shell.close({ keepHome: true });

  // Online again, later: the shell starts with the network back. A bill cut off in the middle
  // of a push stays SYNCING until its row is old enough to count as stuck; the page's clock
  // stands past that age, as it does when the shop reopens the next day.
  await cloudCall(cloud, 'DELETE', '/_test/rules');
  const fresh = await signIn(cloud);
  // A row counts as stuck five minutes after it entered SYNCING, so each reopening stands
  // further ahead than the one before.
  let reopenings = 0;
  const openLater = async () => {
    const later = await soak.open();
    reopenings += 1;
    await later.shell.execute(
      `const ahead = arguments[0]; const real = Date.now.bind(Date); Date.now = () => real() + ahead; return true;`,
      [reopenings * (STUCK_AFTER_MS + 60_000)],
    );
    await soak.prepare(later, fresh);
    return later;
  };
  // The first synchronisation is killed too, once its first push has reached the stand-in, at
  // a random moment of the pushes that follow.
  life = await openLater();
  await life.shell.execute(`window.KxLocalFirst.getSyncEngine().runSync(arguments[0], { force: true }); return true;`, [ORG]);
  const pushing = Date.now() + 30000;
  while ((await cloudCall(cloud, 'GET', `/_test/sync/summary?orgId=${ORG}`)).sales === 0 && Date.now() < pushing) await sleep(10);
  await sleep(Math.floor(soak.random() * 400));
  for (const pid of [...life.helperPids, life.shellPid]) {
    try { process.kill(pid, 'SIGKILL'); } catch { /* already gone */ }
  }
  await soak.bury(life);
  const reachedBeforeKill = (await cloudCall(cloud, 'GET', `/_test/sync/summary?orgId=${ORG}`)).sales;
  soak.note(`kill during the first sync, ${reachedBeforeKill} bills at the stand-in`);

  life = await openLater();
  // One push takes at most 50 changes; a few rounds more than that are allowed for retries.
  let left = Infinity;
  for (let round = 0; round < offline.sales.length / 50 + 10 && left > 0; round += 1) {
    left = await inPage(
      life.shell,
      `async (lf, orgId) => {
        await lf.getSyncEngine().runSync(orgId, { force: true });
        const rows = await lf.getLocalDb().listOutbox(orgId);
        return rows.filter((row) => row.status !== 'DONE').length;
      }`,
      [ORG],
    );
  }
  const synced = await inPage(life.shell, readDevice, [ORG]);
  const notDone = synced.outbox.filter((row) => row.status !== 'DONE');
  assert.deepEqual(notDone, [], 'outbox rows left after going online');

  // At the stand-in: each bill of the device exactly once, applied once, no number twice.
  const summary = await cloudCall(cloud, 'GET', `/_test/sync/summary?orgId=${ORG}`);
  const deviceSales = offline.sales.length;
  assert.equal(summary.sales, deviceSales, 'sales at the stand-in');
  assert.deepEqual(summary.kinds['sale.create'], { records: deviceSales, applications: deviceSales });
  assert.equal(summary.distinctSaleClientIds, deviceSales);
  assert.equal(summary.distinctBillNumbers, deviceSales, 'a bill number was used twice at the stand-in');
  const page = await cloudCall(cloud, 'GET', '/api/v1/sync/pull?windowDays=3650', {
    headers: { Authorization: `Bearer ${fresh}`, 'X-Organization-Id': ORG },
  });
  const atCloud = new Map();
  for (const sale of page.sales) atCloud.set(sale.notes, (atCloud.get(sale.notes) ?? []).concat(sale.id));
  const wrong = [];
  for (const [id, { n }] of soak.saved) {
    const ids = atCloud.get(`soak bill ${n}`) ?? [];
    if (ids.length !== 1 || ids[0] !== id) wrong.push(`bill ${n}: ${ids.length} at the stand-in`);
  }
  assert.deepEqual(wrong, [], 'bills answered as saved not at the stand-in exactly once');
  for (const [notes, ids] of atCloud) assert.equal(ids.length, 1, `${notes} arrived ${ids.length} times`);
  const cloudIds = page.sales.map((sale) => sale.id).sort();
  assert.deepEqual(cloudIds, offline.sales.map((sale) => sale.id).sort(), 'the stand-in holds exactly the bills of the device');

  // And the device took the cloud's numbers back for every bill.
  for (const sale of synced.sales) assert.equal(sale.pending, false, `sale ${sale.id} still waits for the cloud`);
  closed = true;
  await life.shell.close({ keepHome: true });
  passed = true;
  t.diagnostic(`${reachedBeforeKill} bills had reached the stand-in when the first sync was killed; whole run ${Math.round((Date.now() - begun) / 1000)} s`);
});
