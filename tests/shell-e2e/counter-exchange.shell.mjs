// An exchange at the counter in the real shell under Xvfb, as the demo cashier does it: the
// original bill found in the exchange bill finder by its series prefix and number, a line taken
// back, a replacement scanned as a wedge scanner types it, paid in cash with F8 ("Save only").
// The shell and its helpers are SIGKILLed the moment "Bill saved — …" shows, while the cloud
// refuses every push, so nothing of the bill has left this PC; started again and let through, the
// cloud holds the bill and exactly one exchange linked to it, the original's returnable quantity
// and the replacement's stock each one less. Then an exchange without a bill with the cloud
// stopped: once it is back, exactly one goodwill exchange reaches it.
// Run by scripts/suites/54-counter-shell.sh.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { childPids, makeHome, removeHome, sleep, startShell } from './lib.mjs';
import { cloudCall, startCloud } from './cloud.mjs';
import { inPage, loadEngine } from './localFirstProbe.mjs';
import { DEMO_OWNER, click, element, screenshot, type, until } from './signedInShell.mjs';
import { bury, killNow } from './soakHarness.mjs';
import {
  ATTA, MAIN_BRANCH, ORG, TOOR_DAL, bannerText, cartLines, clickButton, cloudStockRow, deviceOutbox, deviceSales, offersAnswered, openCounter, photograph,
  ownerCloudGet, savedBillNumber, signInCashier, wedgeScan, windowFocused,
} from './counterShell.mjs';

const run = promisify(execFile);
const SYNC_PUSH = '/api/v1/sync/push';
// The demo week's bill the cashier made 20 minutes ago: 2 × Kesar Gold Chakki Atta, 1 × Toor Dal.
const DEMO_BILL = 'demo-sale-w10';
const ATTA_ID = 'demo-item-01-kesar-gold-chakki-atta-1kg';
const DAL_ID = 'demo-item-05-toor-dal';
const SALT = '8906104500076';
const SALT_ID = 'demo-item-07-iodised-salt';

/** The cloud as the owner reads it: stock, what a bill can still take back, and the synchronised records. */
async function ownerReads(cloud) {
  const get = await ownerCloudGet(cloud);
  return {
    get,
    async stock(id) {
      return (await cloudStockRow(get, id)).quantity;
    },
    async returnable(saleId, inventoryItemId) {
      const lines = await get(`/api/v1/shop/returns/returnable/${saleId}`);
      const line = lines.find((l) => String(l.lineKey).startsWith(`inv:${inventoryItemId}:`));
      assert.ok(line, `the ${inventoryItemId} line of ${saleId}: ${JSON.stringify(lines)}`);
      return line.remainingQty;
    },
    /** Every exchange record at the cloud that names `saleId` as the bill it was credited on. */
    async exchangesOf(saleIds) {
      const page = await get('/api/v1/sync/pull?windowDays=3650');
      return (page.returns ?? []).filter((r) => saleIds.includes(String(r.linkedExchangeSaleId ?? '')));
    },
  };
}

const dialogText = (shell) => shell.execute(`return [...document.querySelectorAll('[role="dialog"]')].map((d) => d.textContent).join(' | ');`);

async function dialogShows(shell, text, failureShot) {
  try {
    return await until(`a dialog with "${text}"`, async () => ((await dialogText(shell)).includes(text) ? true : null), 20000);
  } catch (error) {
    await screenshot(shell, failureShot);
    throw new Error(`${error.message}; dialogs: ${(await dialogText(shell)).slice(0, 400)}`);
  }
}

// A row cut off in the middle of a push stays SYNCING this long before a push takes it again.
const STUCK_AFTER_MS = 300_000;

/** Moves the page's clock past the age of a stuck push and has the engine synchronise now. */
async function pushStuckRows(shell, cloud) {
  const owner = await cloudCall(cloud, 'POST', '/api/v1/auth/login', { body: DEMO_OWNER, headers: { 'X-Kalvendrix-Client': 'native' } });
  await shell.execute(`const real = Date.now.bind(Date); Date.now = () => real() + arguments[0]; return true;`, [STUCK_AFTER_MS + 60_000]);
  await loadEngine(shell, { withApi: true });
  await inPage(shell, `async (lf, orgId, branchId, token, origin) => {
    lf.api.setApiRuntime({ configuredCloudOrigin: () => origin, defaultCloudOrigin: () => origin });
    lf.api.setActiveOrganizationId(orgId);
    lf.api.setActiveBranchId(branchId);
    lf.api.setAccessTokenProvider(async () => token);
    lf.setSyncSession(lf.noSyncSession);
    for (let round = 0; round < 5; round += 1) await lf.getSyncEngine().runSync(orgId, { force: true });
    return true;
  }`, [ORG, MAIN_BRANCH, owner.native.accessToken, cloud.origin]);
}

/** The exchange records this PC holds, and its outbox. */
async function deviceExchange(shell) {
  await loadEngine(shell);
  const returns = await inPage(shell, `async (lf, orgId) => (await lf.getLocalDb().getAll('returns', orgId)).map((r) => ({
    id: String(r.id), type: r.type ?? null, goodwill: r.goodwill === true, shopSaleId: r.shopSaleId ?? null,
    linkedExchangeSaleId: r.linkedExchangeSaleId ?? null, pending: r._pendingSync === true, request: r.goodwillRequest ?? null,
  }))`, [ORG]);
  return { returns, outbox: await deviceOutbox(shell) };
}

/** A shell on this PC's folders, at the counter; answers it with its process. */
async function openLife(home, cloud) {
  const shell = await startShell({ home, env: cloud.shellEnv() });
  const [shellPid] = await childPids(shell.driverPid);
  await shell.waitForPage('/', 60000);
  await openCounter(shell);
  return { shell, shellPid };
}

test('an exchange bill killed at its banner leaves one linked exchange at the cloud, and a goodwill exchange made offline arrives once', async (t) => {
  let cloud = await startCloud({ demoWeek: true });
  t.after(() => cloud.stop());
  const home = makeHome();
  let passed = false;
  let life = null;
  t.after(async () => {
    if (life) await life.shell.close({ keepHome: true }).catch(() => undefined);
    if (passed) removeHome(home); // a failed run keeps its folders for a look
  });

  const before = await ownerReads(cloud);
  const original = await before.get(`/api/v1/shop/tax-invoices/${DEMO_BILL}`);
  const originalNumber = String(original.billNumber);
  const attaReturnable = await before.returnable(DEMO_BILL, ATTA_ID);
  const attaStock = await before.stock(ATTA_ID);
  const dalStock = await before.stock(DAL_ID);
  const salesBefore = (await cloudCall(cloud, 'GET', `/_test/sync/summary?orgId=${ORG}`)).sales;
  assert.ok(attaReturnable >= 1, `the demo bill can still take Atta back: ${attaReturnable}`);

  // The demo cashier signs in; the shop comes down to this PC.
  life = { shell: await startShell({ home, env: cloud.shellEnv() }) };
  [life.shellPid] = await childPids(life.shell.driverPid);
  await life.shell.waitForPage('/login/');
  await signInCashier(life.shell);
  await openCounter(life.shell);
  let { shell } = life;

  // 1. The original bill in the bill finder, by the series prefix it shows and the bill's number.
  await click(shell, '[data-testid="counter-exchange"]');
  await dialogShows(shell, 'How should we link this exchange?', 'counter-exchange-failed');
  await photograph(shell, 'counter-exchange-choice');
  await clickButton(shell, '[role="dialog"]', 'With original bill');
  await dialogShows(shell, 'Find the original bill for this exchange.', 'counter-exchange-failed');
  const prefix = await until('the series prefix', () => shell.execute(`return document.querySelector('#exchange-prefix')?.value || null;`), 20000);
  assert.ok(originalNumber.startsWith(prefix), `the finder's prefix ${prefix} is the series of ${originalNumber}`);
  await type(shell, '#exchange-suffix', originalNumber.slice(prefix.length));
  await photograph(shell, 'counter-exchange-finder');
  await clickButton(shell, '[role="dialog"]', 'Find bill');

  // One Atta of the two back.
  await dialogShows(shell, `Original bill ${originalNumber}`, 'counter-exchange-failed');
  await until('the sold lines', () => shell.execute(`const row = [...document.querySelectorAll('[data-testid="exchange-bill-line"]')].find((r) => r.textContent.includes('Kesar Gold Chakki Atta'));
    const input = row?.querySelector('input');
    if (!input) return null;
    input.setAttribute('data-kx-back', 'atta');
    return true;`), 20000);
  await type(shell, '[data-kx-back="atta"]', '1');
  await dialogShows(shell, 'Returning 1 line', 'counter-exchange-failed');
  await photograph(shell, 'counter-exchange-items');
  await clickButton(shell, '[role="dialog"]', 'Add to invoice');
  await until('the returned line on the bill', () => shell.execute(`return document.body.textContent.includes('Exchange bill no.: ' + arguments[0]) || null;`, [originalNumber]), 15000);

  // The replacement, scanned into the box the dialog handed back.
  await wedgeScan(shell, TOOR_DAL);
  await until('the replacement on the bill', async () => {
    const rows = await cartLines(shell);
    return rows.length === 2 && rows.some(([text]) => text.includes('Toor Dal')) ? rows : null;
  }, 15000).catch(async (error) => {
    await screenshot(shell, 'counter-exchange-failed');
    throw new Error(`${error.message}; lines ${JSON.stringify(await cartLines(shell))}`);
  });
  await offersAnswered(shell);
  await photograph(shell, 'counter-exchange-on-bill');

  // The cloud takes no push from now on: the bill and its exchange stay on this PC.
  await cloudCall(cloud, 'POST', '/_test/rules', { body: { path: SYNC_PUSH, method: 'POST', drop: 'before' } });
  const start = await deviceSales(shell);
  const helpers = await childPids(life.shellPid);
  await windowFocused(shell);
  await run('xdotool', ['key', 'F8']);
  const exchangeBill = await savedBillNumber(shell);
  killNow([...helpers, life.shellPid]);
  const lingering = await bury(shell, [life.shellPid, ...helpers]);
  life = null;
  t.diagnostic(`killed at "Bill saved — ${exchangeBill}"; ${lingering} helper processes outlived the shell`);

  // 2. Started again: the bill and its return against the original are both on this PC, waiting.
  life = await openLife(home, cloud);
  ({ shell } = life);
  const known = new Set(start.map((s) => s.id));
  const made = (await deviceSales(shell)).filter((s) => !known.has(s.id));
  assert.equal(made.length, 1, `one new bill on this PC: ${JSON.stringify(made)}`);
  const sale = made[0];
  assert.equal(sale.billNumber, exchangeBill);
  const stored = await deviceExchange(shell);
  const linked = stored.returns.filter((r) => [sale.id, sale.clientId].includes(r.linkedExchangeSaleId));
  assert.equal(linked.length, 1, `one exchange on this PC with the bill: ${JSON.stringify(stored)}`);
  assert.equal(linked[0].shopSaleId, DEMO_BILL);
  assert.equal(linked[0].type, 'EXCHANGE');
  const kinds = stored.outbox.rows.filter((r) => r.status !== 'DONE').map((r) => r.kind);
  assert.ok(kinds.includes('sale.create') && kinds.includes('return.create'), `the bill and its return wait to be sent: ${kinds}`);

  // The cloud takes pushes again.
  await cloudCall(cloud, 'DELETE', '/_test/rules');
  const cloudIds = [sale.id, sale.clientId].filter(Boolean);
  const after = await ownerReads(cloud);
  const arrived = async () => {
    const summary = await cloudCall(cloud, 'GET', `/_test/sync/summary?orgId=${ORG}`);
    return summary.sales > salesBefore && (await after.exchangesOf(cloudIds)).length >= 1 ? true : null;
  };
  // The kill may cut a push the device had begun: its rows then wait as stuck before they are
  // sent again, so after a while the page's clock is set past that age and the engine asked.
  if (!(await until('the bill and its exchange at the cloud', arrived, 75000).catch(() => false))) await pushStuckRows(shell, cloud);
  await until('the bill and its exchange at the cloud', arrived, 60000).catch(async (failure) => {
    throw new Error(`${failure.message}; the device's outbox: ${JSON.stringify(await deviceOutbox(shell).catch((e) => e.message))}`);
  });
  await sleep(3000);
  const summary = await cloudCall(cloud, 'GET', `/_test/sync/summary?orgId=${ORG}`);
  assert.equal(summary.sales, salesBefore + 1, 'the cloud holds the bill once');
  const exchanges = await after.exchangesOf(cloudIds);
  assert.equal(exchanges.length, 1, `exactly one exchange linked to the bill: ${JSON.stringify(exchanges)}`);
  assert.equal(String(exchanges[0].shopSaleId), DEMO_BILL);
  assert.equal(exchanges[0].type, 'EXCHANGE');
  assert.equal(await after.returnable(DEMO_BILL, ATTA_ID), attaReturnable - 1, 'the original bill can take one Atta fewer back');
  assert.equal(await after.stock(DAL_ID), dalStock - 1, 'the replacement left the shelf once');
  assert.equal(await after.stock(ATTA_ID), attaStock + 1, 'the returned Atta is back on the shelf');
  await until('nothing of the bill waiting on this PC', async () => {
    const now = (await deviceSales(shell)).find((s) => s.id === sale.id);
    return now && !now.pending ? true : null;
  }, 60000);

  // 3. Without a bill, the cloud stopped (its data kept): a returned salt scanned, the replacement, F8.
  const saltStock = await after.stock(SALT_ID);
  const data = cloud.data;
  await cloud.stop({ keepData: true });
  await openCounter(shell);
  await click(shell, '[data-testid="counter-exchange"]');
  await dialogShows(shell, 'How should we link this exchange?', 'counter-exchange-failed');
  await clickButton(shell, '[role="dialog"]', 'Without bill (goodwill)');
  await dialogShows(shell, 'Exchange without bill', 'counter-exchange-failed');
  // Typed into the dialog's box and Enter (WebDriver's key for it), as a scanner types it there.
  const returnedBox = await element(shell, 'input[aria-label="Returned item barcode"]');
  await shell.wd('POST', `/session/${shell.sessionId}/element/${returnedBox}/value`, { text: `${SALT}\uE007` });
  await dialogShows(shell, '1 × ', 'counter-exchange-failed');
  await photograph(shell, 'counter-exchange-goodwill');
  await clickButton(shell, '[role="dialog"]', 'Add to invoice');
  await until('a goodwill exchange on the bill', () => shell.execute(`return document.body.textContent.includes('Exchange bill no.: No bill') || null;`), 15000);
  await wedgeScan(shell, TOOR_DAL);
  await until('the replacement on the bill', async () => {
    const rows = await cartLines(shell);
    return rows.length === 2 && rows.some(([text]) => text.includes('Toor Dal')) ? rows : null;
  }, 15000);
  await offersAnswered(shell);
  const previous = await bannerText(shell);
  const beforeGoodwill = await deviceSales(shell);
  await windowFocused(shell);
  await run('xdotool', ['key', 'F8']);
  const goodwillBill = await savedBillNumber(shell, previous?.replace('Bill saved — ', '') ?? null);
  await photograph(shell, 'counter-exchange-saved');
  const goodwillSale = (await deviceSales(shell)).find((s) => !beforeGoodwill.some((b) => b.id === s.id));
  assert.ok(goodwillSale && goodwillSale.billNumber === goodwillBill && goodwillSale.pending, `the goodwill bill waits on this PC: ${JSON.stringify(goodwillSale)}`);
  const waiting = (await deviceExchange(shell)).returns.filter((r) => r.goodwill && r.pending);
  assert.equal(waiting.length, 1, `one goodwill exchange waits on this PC: ${JSON.stringify(waiting)}`);

  // Back on its data: the bill arrives, then its goodwill exchange, once.
  cloud = await startCloud({ data });
  const back = await ownerReads(cloud);
  const goodwillIds = [goodwillSale.id, goodwillSale.clientId].filter(Boolean);
  await until('the goodwill exchange at the cloud', async () => ((await back.exchangesOf(goodwillIds)).length >= 1 ? true : null), 150000).catch(async (failure) => {
    throw new Error(`${failure.message}; on this PC: ${JSON.stringify(await deviceExchange(shell).catch((e) => e.message))}`);
  });
  await until('nothing waiting on this PC', async () => ((await deviceExchange(shell)).returns.some((r) => r.pending) ? null : true), 60000);
  await sleep(3000);
  const goodwill = await back.exchangesOf(goodwillIds);
  assert.equal(goodwill.length, 1, `exactly one goodwill exchange: ${JSON.stringify(goodwill)}`);
  assert.equal(goodwill[0].goodwill, true);
  assert.equal(goodwill[0].shopSaleId ?? null, null);
  const final = await cloudCall(cloud, 'GET', `/_test/sync/summary?orgId=${ORG}`);
  assert.equal(final.sales, salesBefore + 2, 'the cloud holds each new bill once');
  assert.equal(await back.stock(SALT_ID), saltStock + 1, 'the salt taken back is on the shelf again');
  assert.equal((await back.exchangesOf(cloudIds)).length, 1, 'the first exchange is still recorded once');
  passed = true;
});
