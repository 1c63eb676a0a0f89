// Taking the money with the cloud out of reach, in the real shell under Xvfb: the counter view says
// it could not load the offers, the card machine the shop configured answers that it needs the
// internet and leaves the bill unsaved, and cash takes the due the device priced itself.
// Run by scripts/suites/54-counter-shell.sh.
import { test } from 'node:test';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import assert from 'node:assert/strict';
import { startShell } from './lib.mjs';
import { cloudCall, startCloud } from './cloud.mjs';
import { click, until } from './signedInShell.mjs';
import {
  ORG, TOOR_DAL, cashierOnCounter, deviceSales, openCounter, photograph, quantitiesBecome, savedBillNumber, wedgeScan, windowFocused,
} from './counterShell.mjs';

const run = promisify(execFile);

const OFFERS_FAILED = 'Could not load offers — discount may still apply when you save.';
const NEEDS_INTERNET = 'This action needs internet. Reconnect to continue.';
const pageHas = (shell, text) => shell.execute(`return document.body.innerText.includes(arguments[0]) || null;`, [text]);

test('offline the counter says the offers could not load, the card machine needs internet, and cash takes the local due', async (t) => {
  const cloud = await startCloud();
  t.after(() => cloud.stop());
  // The shop has a card machine: Card bills wait for it.
  await cloudCall(cloud, 'POST', '/_test/shop/records', {
    body: { orgId: ORG, shopSettings: { taxInvoice: { paymentTerminal: { enabled: true, provider: 'generic_bridge', bridgeUrl: 'https://127.0.0.1:9/bridge' } } } },
  });
  const shell = await startShell({ env: cloud.shellEnv() });
  t.after(() => shell.close());
  await cashierOnCounter(shell);
  const before = await deviceSales(shell);
  await cloud.stop();

  await openCounter(shell);
  await wedgeScan(shell, TOOR_DAL);
  await quantitiesBecome(shell, [['Toor Dal', '1']], 'counter-tender-shell-failed');
  await until('the offers refused', () => pageHas(shell, OFFERS_FAILED), 15000);
  // ₹165 at 5 % GST, rounded down to the rupee, priced on this PC.
  const payable = () => shell.execute(`return document.querySelector('[data-testid="counter-payable"]')?.textContent ?? null;`);
  assert.equal(Number(String(await payable()).replace(/[^\d.]/g, '')), 173);

  await click(shell, '[aria-label="Pay"] [data-method="CARD"]');
  await until('the machine refused', () => pageHas(shell, NEEDS_INTERNET), 20000).catch(async (failure) => {
    await photograph(shell, 'counter-tender-shell-failed');
    const text = await shell.execute('return document.body.innerText;');
    throw new Error(`${failure.message}; the page read: ${text}`);
  });
  await photograph(shell, 'counter-tender-offline-card');
  assert.equal((await deviceSales(shell)).length, before.length, 'the card bill is not saved');

  // Cash by its key, as a cashier pays (the refusal's notice may lie over the button).
  await windowFocused(shell);
  await run('xdotool', ['key', 'F9']);
  const billNumber = await savedBillNumber(shell);
  const saved = (await deviceSales(shell)).filter((s) => !before.some((b) => b.id === s.id));
  assert.equal(saved.length, 1, JSON.stringify(saved));
  assert.equal(saved[0].billNumber, billNumber);
  assert.equal(saved[0].method, 'CASH');
  assert.equal(saved[0].totalRupees, 173);
  assert.equal(saved[0].paidRupees, 173);
  await photograph(shell, 'counter-tender-offline-cash');
});
