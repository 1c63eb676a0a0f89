// A bill saved once however often Save is pressed, in the real shell under Xvfb: two presses of
// F8 30 ms apart through the X server, and two clicks in one turn of the page's script, each
// leave one bill on this PC; the cloud's reply to the first synchronisation push is lost after
// it stored the bills, and once the device has pushed again the cloud holds each bill once.
// Run by scripts/suites/54-counter-shell.sh.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { sleep, startShell } from './lib.mjs';
import { cloudCall, startCloud } from './cloud.mjs';
import { until } from './signedInShell.mjs';
import {
  ATTA, ORG, TOOR_DAL, cashierOnCounter, deviceSales, offersAnswered, openCounter, photograph, quantitiesBecome,
  savedBillNumber, windowFocused, wedgeScan,
} from './counterShell.mjs';

const run = promisify(execFile);
const SYNC_PUSH = '/api/v1/sync/push';

/** Two items on a fresh counter bill, scanned as the wedge scanner types them. */
async function twoItems(shell) {
  await openCounter(shell);
  await wedgeScan(shell, ATTA);
  await quantitiesBecome(shell, [['Kesar Gold Chakki Atta', '1']], 'save-once-shell-failed');
  await wedgeScan(shell, TOOR_DAL);
  await quantitiesBecome(shell, [['Kesar Gold Chakki Atta', '1'], ['Toor Dal', '1']], 'save-once-shell-failed');
  await offersAnswered(shell);
}

/** The bills this PC holds beyond those in `before`. */
async function newSales(shell, before) {
  const known = new Set(before.map((s) => s.id));
  return (await deviceSales(shell)).filter((s) => !known.has(s.id));
}

test('Save pressed twice makes one bill, and a lost push reply leaves each bill once at the cloud', async (t) => {
  const cloud = await startCloud();
  t.after(() => cloud.stop());
  const shell = await startShell({ env: cloud.shellEnv() });
  t.after(() => shell.close());
  await cashierOnCounter(shell);
  const start = await deviceSales(shell);
  // The cloud stores the first push it is sent, and the device never hears so.
  await cloudCall(cloud, 'POST', '/_test/rules', { body: { path: SYNC_PUSH, method: 'POST', drop: 'after', times: 1 } });

  // 1. F8 twice, 30 ms apart, as a cashier's double press reaches the window.
  await twoItems(shell);
  await windowFocused(shell);
  await run('xdotool', ['key', '--delay', '30', 'F8', 'F8']);
  const first = await savedBillNumber(shell);
  await sleep(2000);
  const afterKeys = await newSales(shell, start);
  assert.equal(afterKeys.length, 1, `one bill on this PC: ${JSON.stringify(afterKeys)}`);
  assert.equal(afterKeys[0].billNumber, first);
  await photograph(shell, 'save-once-shell-saved');

  // 2. Two clicks on "Save without print" in one turn of the page's script.
  await twoItems(shell);
  const clicked = await shell.execute(`const save = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Save without print');
    if (!save) return false;
    save.click();
    save.click();
    return true;`);
  assert.equal(clicked, true, 'the counter offers "Save without print"');
  const second = await savedBillNumber(shell, first);
  await sleep(2000);
  const afterClicks = await newSales(shell, start);
  assert.equal(afterClicks.length, 2, `one more bill on this PC: ${JSON.stringify(afterClicks)}`);
  assert.notEqual(second, first);

  // 3. The first push's reply was lost; the device pushes again and the cloud keeps each bill once.
  const dropped = await until('the lost push reply', async () => {
    const log = await cloudCall(cloud, 'GET', '/_test/requests');
    return log.find((r) => r.method === 'POST' && r.path === SYNC_PUSH && r.dropped) ?? null;
  }, 60000);
  assert.ok(dropped);
  const settled = await until('both bills at the cloud, the device caught up', async () => {
    const summary = await cloudCall(cloud, 'GET', `/_test/sync/summary?orgId=${ORG}`);
    const pending = (await newSales(shell, start)).filter((s) => s.pending);
    return summary.sales >= 2 && pending.length === 0 ? summary : null;
  }, 180000);
  const pushes = (await cloudCall(cloud, 'GET', '/_test/requests')).filter((r) => r.method === 'POST' && r.path === SYNC_PUSH);
  assert.ok(pushes.length >= 2, `the device pushed again after the lost reply: ${pushes.length} pushes`);
  assert.equal(settled.sales, 2, `the cloud has each bill once: ${JSON.stringify(settled)}`);
  assert.equal(settled.distinctSaleClientIds, 2);
  assert.equal(settled.distinctBillNumbers, 2);
  const clientIds = new Set(afterClicks.map((s) => s.clientId));
  assert.equal(clientIds.size, 2, 'two client identifiers on this PC');
});
