// An udhaar payment and its reminder in the real shell, as the demo owner does them: Ramesh Kumar
// owes ₹1,250; with the cloud stand-in stopped the owner double-clicks "Record payment" for
// ₹250.50 and the page answers at once, with one "udhaar.payment" change waiting on this PC and
// the ledger still shown. The stand-in back (its first answer to the push lost on the way, so the
// device sends it again), the account is lowered once, by 25050 paise, and the ledger reads it.
// "Remind" hands the chat address to the desktop browser and the window stays on the ledger.
// Run by scripts/suites/50-shell-e2e.sh.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LOCAL_ORIGIN, sleep, startShell } from './lib.mjs';
import { cloudCall, startCloud } from './cloud.mjs';
import { DEMO_OWNER, element, type, until } from './signedInShell.mjs';
import { MAIN_BRANCH, ORG, deviceOutbox, mouseClick, photograph, signInOnThisPc } from './counterShell.mjs';
import { homeWithBrowser } from './desktopHome.mjs';

const CREDIT = 'demo-credit-ramesh-kumar';
const LEDGER_PATH = `/api/v1/shop/udhaar/${CREDIT}/ledger`;
const SYNC_PUSH = '/api/v1/sync/push';

/** The ledger as the stand-in keeps it, read with the owner's own sign-in. */
async function cloudLedger(cloud) {
  const login = await cloudCall(cloud, 'POST', '/api/v1/auth/login', { body: DEMO_OWNER, headers: { 'X-Kalvendrix-Client': 'native' } });
  const headers = { Authorization: `Bearer ${login.native.accessToken}`, 'X-Organization-Id': ORG, 'X-Branch-Id': MAIN_BRANCH };
  return cloudCall(cloud, 'GET', LEDGER_PATH, { headers });
}

const pageText = (shell) => shell.execute('return document.body.innerText;');
const tiles = (shell) => shell.execute(`return document.querySelector('[data-testid="udhaar-tiles"]')?.innerText ?? null;`);
const udhaarPayments = async (shell) => (await deviceOutbox(shell)).rows.filter((r) => r.kind === 'udhaar.payment');

async function pageShows(shell, what, check, timeoutMs, failureShot) {
  return until(what, async () => check(await pageText(shell)) || null, timeoutMs).catch(async (failure) => {
    await photograph(shell, failureShot);
    throw new Error(`${failure.message}; the page read: ${(await pageText(shell)).slice(0, 800)}`);
  });
}

test('an udhaar payment made offline reaches the cloud once, and "Remind" opens the chat in the desktop browser', async (t) => {
  let cloud = await startCloud();
  t.after(() => cloud.stop());
  const desktop = homeWithBrowser();
  const shell = await startShell({ home: desktop.home, env: cloud.shellEnv() });
  t.after(() => shell.close());
  await shell.waitForPage('/login/');
  await signInOnThisPc(shell, DEMO_OWNER);
  const before = await cloudLedger(cloud);
  assert.equal(before.credit.balancePaise, '125000', 'Ramesh Kumar owes ₹1,250 at the cloud');
  const paymentsBefore = before.entries.filter((e) => e.type === 'PAYMENT').length;

  // The ledger, opened from the udhaar list as the owner opens it.
  await shell.navigate(`${LOCAL_ORIGIN}/shop/b/_/udhaar/`);
  await until('Ramesh Kumar on the list', () => shell.execute(`const row = [...document.querySelectorAll('[data-testid="udhaar-row"]')].find((r) => r.textContent.includes('Ramesh Kumar'));
    const link = row && [...row.querySelectorAll('a')].find((a) => a.textContent.trim() === 'View ledger');
    if (!link) return null;
    link.click();
    return true;`), 45000);
  await pageShows(shell, 'the ledger of ₹1,250', (text) => text.includes('Outstanding') && text.includes('₹1,250'), 30000, 'udhaar-ledger-failed');
  const ledgerUrl = await shell.url();
  assert.ok(ledgerUrl.includes(`nativeId=${CREDIT}`), ledgerUrl);
  await photograph(shell, 'udhaar-ledger-online');

  // The cloud stopped, its data kept: ₹250.50, two clicks on "Record payment".
  const data = cloud.data;
  await cloud.stop({ keepData: true });
  await type(shell, '#udhaar-payment', '250.50');
  const started = Date.now();
  await mouseClick(shell, 'form button[type="submit"]', 2);
  await until('the field cleared', () => shell.execute(`return document.querySelector('#udhaar-payment')?.value === '' || null;`), 10000);
  const answeredMs = Date.now() - started;
  t.diagnostic(`the payment was answered in ${answeredMs} ms`);
  assert.ok(answeredMs < 5000, `answered at once, not after a cloud timeout: ${answeredMs} ms`);
  await sleep(3000); // anything a second click or a re-read would do has happened by now
  const queued = await udhaarPayments(shell);
  assert.equal(queued.length, 1, `one "udhaar.payment" waits on this PC: ${JSON.stringify(queued)}`);
  assert.notEqual(queued[0].status, 'DONE');
  // The ledger stays on screen and says the payment waits for the cloud.
  await pageShows(shell, 'the waiting payment on the ledger', (text) => text.includes('Outstanding') && text.includes('₹250.5'), 20000, 'udhaar-ledger-failed');
  const offlineText = await pageText(shell);
  assert.ok(!offlineText.includes('Could not load ledger'), offlineText);
  await photograph(shell, 'udhaar-ledger-queued');
  assert.equal(await shell.url(), ledgerUrl);

  // Back on its data; its first answer to the device's push is lost on the way, so the device
  // sends the same change again.
  cloud = await startCloud({ data });
  await cloudCall(cloud, 'POST', '/_test/rules', { body: { path: SYNC_PUSH, method: 'POST', drop: 'after', times: 1 } });
  await until('the payment at the cloud', async () => ((await cloudLedger(cloud)).credit.balancePaise !== '125000' ? true : null), 150000).catch(async (failure) => {
    throw new Error(`${failure.message}; the device's outbox: ${JSON.stringify(await deviceOutbox(shell).catch((e) => e.message))}`);
  });
  await until('nothing waiting on this PC', async () => ((await udhaarPayments(shell)).every((r) => r.status === 'DONE') ? true : null), 90000);
  await sleep(3000);
  const rulesLeft = await cloudCall(cloud, 'GET', '/_test/rules');
  assert.deepEqual(rulesLeft, [], 'a push was answered into the void, and the device sent it again');
  const after = await cloudLedger(cloud);
  assert.equal(after.credit.balancePaise, '99950', 'the account lowered once, by 25050 paise');
  const payments = after.entries.filter((e) => e.type === 'PAYMENT');
  assert.equal(payments.length, paymentsBefore + 1, `one payment line: ${JSON.stringify(payments)}`);
  assert.equal(String(payments[0].amountPaise), '25050');
  // The ledger reads the cloud's figures again once the synchronisation ends (the shared rupee
  // format drops a trailing zero of the paise).
  await pageShows(shell, 'the ledger after the sync', (text) => text.includes('Bal ₹999.5') && !text.includes('Could not load ledger'), 60000, 'udhaar-ledger-failed');
  assert.match(await tiles(shell), /Outstanding\s*₹999\.5\b/);
  await photograph(shell, 'udhaar-ledger-synced');

  // "Remind", clicked with the mouse: the page asks the cloud for the text, then the chat opens
  // in the desktop browser and the window stays on the ledger.
  await until('"Remind"', () => shell.execute(`const b = [...document.querySelectorAll('button')].find((x) => x.textContent.trim() === 'Remind' && !x.disabled);
    if (!b) return null; b.id = 'kx-remind'; return true;`), 15000);
  await mouseClick(shell, '#kx-remind');
  const chat = await until('the chat in the browser', () => desktop.openedAddresses()[0] ?? null, 30000);
  assert.ok(chat.startsWith('https://wa.me/919898012345?text='), chat);
  const message = new URL(chat).searchParams.get('text');
  assert.ok(message.startsWith('Namaste Ramesh Kumar, ₹999.50 is due at Sharma Stores'), message);
  await sleep(2000);
  assert.equal(desktop.openedAddresses().length, 1, 'the browser was given the chat once');
  assert.equal(await shell.url(), ledgerUrl, 'the window stays on the ledger');
  await element(shell, '[data-testid="udhaar-tiles"]');
  await photograph(shell, 'udhaar-ledger-reminded');
});
