// The stock list's "+" in the real window: two quick clicks at 5 leave 7 on the stand-in and two
// steps in the item's history; the same two clicks with the stand-in stopped show 7 at once, wait
// on this PC and reach the stand-in as 7 once it is back (never 9).
// Run by scripts/suites/50-shell-e2e.sh.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LOCAL_ORIGIN, sleep, startShell } from './lib.mjs';
import { cloudCall, startCloud } from './cloud.mjs';
import { DEMO_OWNER, element, screenshot, signedInShell, until } from './signedInShell.mjs';
import { deviceOutbox, signInOnThisPc } from './counterShell.mjs';
import { inPage, loadEngine } from './localFirstProbe.mjs';

const ORG = 'fdc8fff4-f859-45dd-bf12-7c5d810a9820';
const SALT = 'demo-item-07-iodised-salt';
const SALT_CODE = '8906104500076';

async function ownerToken(cloud) {
  const answer = await cloudCall(cloud, 'POST', '/api/v1/auth/login', { body: DEMO_OWNER, headers: { 'X-Kalvendrix-Client': 'native' } });
  return answer.native.accessToken;
}

async function cloudQuantity(cloud, token) {
  const row = await cloudCall(cloud, 'GET', `/api/v1/shop/inventory/lookup?barcode=${SALT_CODE}`, {
    headers: { Authorization: `Bearer ${token}`, 'X-Organization-Id': ORG, 'X-Kalvendrix-Client': 'native' },
  });
  return row.quantity;
}

const clickPlus = (shell) =>
  shell.execute(
    `const row = [...document.querySelectorAll('[data-testid="product-row"]')].find((r) => r.textContent.includes('Iodised Salt'));
     row?.querySelector('button[aria-label="+"]')?.click(); return !!row;`,
  );

async function photograph(shell, name) {
  for (const [width, height] of [[1280, 800], [1024, 680]]) {
    await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, { width, height });
    await screenshot(shell, `${name}-${width}x${height}`);
  }
  await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, { width: 1280, height: 800 });
}

const setSaltAtCloud = (cloud, token, quantity) =>
  cloudCall(cloud, 'PATCH', '/api/v1/shop/inventory', {
    body: { itemId: SALT, quantity },
    headers: { Authorization: `Bearer ${token}`, 'X-Organization-Id': ORG, 'X-Kalvendrix-Client': 'native' },
  });

/** The salt's stock row as this PC keeps it: {quantity, stockVersion}. */
async function deviceSalt(shell) {
  await loadEngine(shell);
  return inPage(shell, `async (lf, orgId, id) => {
    const row = (await lf.getLocalDb().getAll('inventory', orgId)).find((r) => String(r.id) === id);
    return row ? { quantity: row.quantity, stockVersion: row.stockVersion ?? null } : null;
  }`, [ORG, SALT]);
}

const shownQuantity = (shell) => shell.execute(`return document.querySelector('[data-testid="stock-quantity"]')?.textContent ?? null;`);

const search = (shell, text) =>
  shell.execute(
    `const box = document.querySelector('input[placeholder^="Search name"]');
     const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
     set.call(box, arguments[0]); box.dispatchEvent(new Event('input', { bubbles: true })); return true;`,
    [text],
  );

/** The stock list, searched down to the salt, once it shows the salt at `quantity`. */
async function saltOnList(shell, quantity) {
  await shell.navigate(`${LOCAL_ORIGIN}/shop/b/_/inventory/`);
  await element(shell, '[data-testid="product-row"]', 45000);
  await search(shell, 'iodised');
  await until(`the salt at ${quantity}`, async () => (await shownQuantity(shell)) === `${quantity} pcs` || null);
}

/** The item's history dialog once it lists every one of `steps`; answers its lines. */
async function historyListing(shell, steps) {
  await shell.execute(
    `const row = [...document.querySelectorAll('[data-testid="product-row"]')].find((r) => r.textContent.includes('Iodised Salt'));
     [...row.querySelectorAll('button')].find((b) => b.textContent === 'History').click(); return true;`,
  );
  return until('the steps in the history', async () => {
    const texts = await shell.execute(`return [...document.querySelectorAll('[data-testid="history-event"]')].map((e) => e.textContent);`);
    const joined = texts.join('\n');
    return steps.every((step) => joined.includes(step)) ? texts : null;
  }, 30000);
}

test('two quick "+" at 5 leave 7 and two history steps', async (t) => {
  const { cloud, shell } = await signedInShell(t);
  const token = await ownerToken(cloud);
  await setSaltAtCloud(cloud, token, 5);
  await saltOnList(shell, 5);
  assert.equal(await clickPlus(shell), true);
  assert.equal(await clickPlus(shell), true);
  await until('7 on the stand-in', async () => ((await cloudQuantity(cloud, token)) === 7 ? true : null), 30000);
  await photograph(shell, 'shell-stock-step');

  const steps = await historyListing(shell, ['Stock: 5 → 6 (+1)', 'Stock: 6 → 7 (+1)']);
  assert.ok(steps.length >= 3);
  await photograph(shell, 'shell-item-history');
  await shell.execute(`document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })); return true;`);
});

test('two "+" with the cloud stopped show 7 at once and reach the cloud as 7 once it is back', async (t) => {
  let cloud = await startCloud();
  t.after(() => cloud.stop());
  await setSaltAtCloud(cloud, await ownerToken(cloud), 5);
  const shell = await startShell({ env: cloud.shellEnv() });
  t.after(() => shell.close());
  await shell.waitForPage('/login/');
  await signInOnThisPc(shell, DEMO_OWNER);
  await saltOnList(shell, 5);

  const data = cloud.data;
  await cloud.stop({ keepData: true });
  assert.equal(await clickPlus(shell), true);
  await until('6 on the list', async () => (await shownQuantity(shell)) === '6 pcs' || null, 5000);
  assert.equal(await clickPlus(shell), true);
  const steppedAt = Date.now();
  await until('7 on the list at once', async () => (await shownQuantity(shell)) === '7 pcs' || null, 5000);
  const steps = async () => (await deviceOutbox(shell)).rows.filter((r) => r.kind === 'stock.adjust');
  await sleep(3000); // a re-read of the list or a retry would have happened by now
  assert.equal(await shownQuantity(shell), '7 pcs', 'the list keeps the steps while the cloud is away');
  t.diagnostic(`this PC's row offline: ${JSON.stringify(await deviceSalt(shell))}`);
  const waiting = await steps();
  assert.equal(waiting.length, 2, `two stock changes wait on this PC: ${JSON.stringify(waiting)}`);
  assert.ok(waiting.every((r) => r.status !== 'DONE'), JSON.stringify(waiting));
  await photograph(shell, 'shell-stock-step-offline');

  cloud = await startCloud({ data });
  const token = await ownerToken(cloud);
  await until('7 on the stand-in', async () => ((await cloudQuantity(cloud, token)) === 7 ? true : null), 120000).catch(async (failure) => {
    throw new Error(`${failure.message}; the stand-in holds ${await cloudQuantity(cloud, token)}; the device's outbox: ${JSON.stringify(await deviceOutbox(shell).catch((e) => e.message))}`);
  });
  await until('nothing waiting on this PC', async () => ((await steps()).every((r) => r.status === 'DONE') ? true : null), 60000);
  await sleep(3000);
  assert.equal(await cloudQuantity(cloud, token), 7, 'each step counted once');
  t.diagnostic(`this PC's row after the sync: ${JSON.stringify(await deviceSalt(shell))}`);
  // The page keeps a step's value for 30 s at most; after that it shows what it last read (drawn
  // again here by a new search), which must be the cloud's figure after the push, not the 5 it
  // answered on its return before the device's changes reached it.
  await sleep(Math.max(0, steppedAt + 32000 - Date.now()));
  await search(shell, 'iodised salt');
  await sleep(1000);
  assert.equal(await shownQuantity(shell), '7 pcs', 'the list reads 7 once the sync has ended');
  assert.deepEqual((await deviceSalt(shell))?.quantity, 7, "this PC's copy holds 7 after the sync");
  const history = await historyListing(shell, ['Stock: 5 → 6 (+1)', 'Stock: 6 → 7 (+1)']);
  assert.equal(history.filter((line) => line.includes('(+1)')).length, 2, `two steps, no more: ${JSON.stringify(history)}`);
  await photograph(shell, 'shell-item-history-offline');
  await shell.execute(`document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })); return true;`);
});
