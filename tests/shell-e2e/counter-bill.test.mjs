// A cashier fills a bill in the real window: a keyboard-wedge scanner types codes into the
// window, a picture of a barcode is chosen, and a customer is found by the mobile alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { LOCAL_ORIGIN, startShell, sleep } from './lib.mjs';
import { startCloud } from './cloud.mjs';
import { element, screenshot, type, until } from './signedInShell.mjs';

const run = promisify(execFile);
const here = path.dirname(fileURLToPath(import.meta.url));
const PICTURE = path.resolve(here, '../../web/counter/scan/fixtures/ean13.png');
const CASHIER = { email: 'cashier@sharmastores.example', password: 'Cashier@2025' };
const ATTA = '8906104500014';
const SAFFRON = '8906104500304';
const SUGAR = '8906104500045';

async function focusedWindow(shell) {
  const id = await shell.window();
  await run('xdotool', ['windowfocus', '--sync', id]);
  return id;
}

/** The virtual screen's server: the one process of this display. */
async function xServerPid() {
  const { stdout } = await run('pgrep', ['-x', 'Xvfb']).catch(() => ({ stdout: '' }));
  for (const pid of stdout.split('\n').filter(Boolean)) {
    const args = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
    if (args[1] === process.env.DISPLAY) return pid;
  }
  return null;
}

/**
 * Keys sent on time. A scanner's keys come from hardware a few milliseconds apart, each stamped
 * with the moment it was pressed; here the virtual screen stamps a key when it gets round to the
 * request, and xdotool and the screen server on a busy machine can each be put aside for longer
 * than the 85 ms that end a code, so the window would see two slow typists instead of one scan.
 * Real-time scheduling of both for the few milliseconds of typing keeps the stamps a scanner's
 * (plain scheduling where that is not allowed). The window itself, which hands the keys to the
 * page, stays as busy as the machine makes it.
 */
async function keysOnTime(args) {
  const server = await xServerPid();
  const raised = server !== null && (await run('chrt', ['-f', '-p', '50', server]).then(() => true, () => false));
  try {
    await run('chrt', ['-f', '50', 'xdotool', ...args]);
  } catch (error) {
    if (!/chrt|Operation not permitted/.test(String(error.stderr ?? error.message))) throw error;
    await run('xdotool', args);
  } finally {
    if (raised) await run('chrt', ['-o', '-p', '0', server]);
  }
}

/**
 * What a wedge scanner does: the code typed into the window a couple of milliseconds a key, and
 * Return right after the last digit, all from one xdotool run.
 */
async function wedgeScan(shell, code) {
  // The scan before puts the cashier back in the scan box a moment after its line lands; the
  // focus is taken out only after that, so that the whole code goes to the wedge.
  await sleep(250);
  await shell.execute('document.activeElement?.blur(); return true;');
  await focusedWindow(shell);
  await keysOnTime(['key', '--delay', '2', ...code.split(''), 'Return']);
}

const lines = (shell) =>
  shell.execute(`return [...document.querySelectorAll('[data-testid="cart-line"]')].map((row) =>
    [row.cells[0].textContent, row.querySelector('[data-testid="line-qty"]').textContent]);`);
const message = (shell) => shell.execute(`return document.querySelector('[data-testid="bill-message"]')?.textContent ?? null;`);
const dialogTitle = (shell) => shell.execute(`return document.querySelector('[role="dialog"] h2')?.textContent ?? null;`);

/** Waits for what `check` answers; a failure shows the bill, its message and the keys the page got. */
async function billBecomes(shell, what, check) {
  try {
    return await until(what, check, 15000);
  } catch (error) {
    await screenshot(shell, 'counter-bill-failed');
    const box = await shell.execute(`return [document.querySelector('input[aria-label="Scan or search"]').value, document.activeElement?.outerHTML.slice(0, 80), (window.__keysSeen ?? []).slice(-90).join(' ')];`);
    throw new Error(`${error.message}; lines ${JSON.stringify(await lines(shell))}, message ${await message(shell)}, box ${JSON.stringify(box)}`);
  }
}

const linesBecome = (shell, expected) =>
  billBecomes(shell, `lines ${JSON.stringify(expected)}`, async () => {
    const now = await lines(shell);
    return JSON.stringify(now) === JSON.stringify(expected) ? now : null;
  });

/** Sets the field's whole text at once, as a paste does. */
async function pasteInto(shell, selector, text) {
  await shell.execute(
    `const field = document.querySelector(arguments[0]);
     const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
     field.focus(); set.call(field, arguments[1]);
     field.dispatchEvent(new Event('input', { bubbles: true })); return true;`,
    [selector, text],
  );
}

async function photograph(shell, name) {
  for (const [width, height] of [[1280, 800], [1024, 680]]) {
    await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, { width, height });
    await screenshot(shell, `${name}-${width}x${height}`);
  }
  await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, { width: 1280, height: 800 });
}

test('a cashier scans, picks a picture and finds the customer by mobile on a new tax invoice', async (t) => {
  const cloud = await startCloud();
  t.after(() => cloud.stop());
  const shell = await startShell({ env: cloud.shellEnv() });
  t.after(() => shell.close());
  await shell.waitForPage('/login/');
  await until('the signed-in cashier', async () => {
    if (!(await shell.url()).includes('/login/')) return true;
    await type(shell, '#login-email', CASHIER.email);
    await type(shell, '#login-password', CASHIER.password);
    await shell.execute(`const b = document.querySelector('button[type="submit"]'); if (!b.disabled) b.click(); return true;`);
    await sleep(3000);
    return !(await shell.url()).includes('/login/') || null;
  }, 60000);
  await sleep(2000);
  await shell.navigate(`${LOCAL_ORIGIN}/shop/b/_/invoices/new/`);
  try {
    await element(shell, '[data-testid="counter-bill"] input[aria-label="Scan or search"]', 45000);
  } catch (error) {
    await screenshot(shell, 'counter-bill-failed-open');
    throw new Error(`${error.message} at ${await shell.url()}`);
  }
  await sleep(1500); // the catalogue arrives
  // Every key the window hands the page (a release marked ^), pressed at @ and reached the page
  // at +, for the message of a failed step.
  // The element a release came to (a field's name) is written after it, and every text the
  // bill's message showed, with when.
  await shell.execute(`window.__keysSeen = [];
    const where = (e) => (e.target === document.body ? '' : '>' + (e.target.getAttribute?.('aria-label') ?? e.target.id ?? e.target.tagName));
    for (const type of ['keydown', 'keyup']) window.addEventListener(type, (e) =>
      window.__keysSeen.push((type === 'keyup' ? '^' : '') + e.key + '@' + Math.round(e.timeStamp) + '+' + Math.round(performance.now() - e.timeStamp) + where(e)), true);
    // The keys the page itself got past the wedge: a person's keys, never a scan's.
    window.__pageKeys = [];
    document.addEventListener('keydown', (e) => window.__pageKeys.push(e.key));
    let shown = null;
    new MutationObserver(() => {
      const text = document.querySelector('[data-testid="bill-message"]')?.textContent ?? null;
      if (text !== shown) window.__keysSeen.push('[' + (shown = text) + ']@' + Math.round(performance.now()));
    }).observe(document.body, { childList: true, subtree: true, characterData: true });
    return true;`);

  // Two scans of one code: one line of 2.
  await wedgeScan(shell, ATTA);
  await linesBecome(shell, [['Kesar Gold Chakki Atta (1 kg)', '1']]);
  await wedgeScan(shell, ATTA);
  await linesBecome(shell, [['Kesar Gold Chakki Atta (1 kg)', '2']]);

  // The item with 2 in stock refuses a third unit. Each scan waits for the one before to land,
  // as a cashier waits for the beep: the test takes the focus out of the scan box before every
  // code, which a counter never does between two scans.
  await wedgeScan(shell, SAFFRON);
  await linesBecome(shell, [['Kesar Gold Chakki Atta (1 kg)', '2'], ['Kashmiri Saffron (1 g)', '1']]);
  await wedgeScan(shell, SAFFRON);
  await linesBecome(shell, [['Kesar Gold Chakki Atta (1 kg)', '2'], ['Kashmiri Saffron (1 g)', '2']]);
  await wedgeScan(shell, SAFFRON);
  await billBecomes(shell, 'the stock text', async () => ((await message(shell)) === 'Only 2 pcs left for Kashmiri Saffron' ? true : null));
  await linesBecome(shell, [['Kesar Gold Chakki Atta (1 kg)', '2'], ['Kashmiri Saffron (1 g)', '2']]);

  // A lone "?" still opens the shortcuts sheet beside the wedge; a scan does not.
  await shell.execute('document.activeElement?.blur(); return true;');
  await focusedWindow(shell);
  await keysOnTime(['key', 'question']);
  await billBecomes(shell, 'the shortcuts sheet', async () => ((await dialogTitle(shell)) === 'Keyboard shortcuts' ? true : null));
  await keysOnTime(['key', 'Escape']);
  await until('the sheet closed', async () => ((await dialogTitle(shell)) === null ? true : null));
  await wedgeScan(shell, ATTA);
  await linesBecome(shell, [['Kesar Gold Chakki Atta (1 kg)', '3'], ['Kashmiri Saffron (1 g)', '2']]);
  await sleep(300);
  assert.equal(await dialogTitle(shell), null, 'a scan opens no sheet');
  // Of the six scans not one key reached the page, the first of each code included; the "?" did.
  const pageKeys = await shell.execute('return window.__pageKeys;');
  assert.deepEqual(pageKeys.filter((key) => key.length === 1), ['?'], `keys the page got: ${pageKeys.join(' ')}`);

  // A picture of the atta's barcode, chosen in the file input.
  const file = await element(shell, '[data-testid="camera-scan-file"]');
  await shell.wd('POST', `/session/${shell.sessionId}/element/${file}/value`, { text: PICTURE });
  await linesBecome(shell, [['Kesar Gold Chakki Atta (1 kg)', '4'], ['Kashmiri Saffron (1 g)', '2']]);

  // Loose sugar by the kg: half a kilo typed into the quantity, with real keys.
  await wedgeScan(shell, SUGAR);
  await linesBecome(shell, [['Kesar Gold Chakki Atta (1 kg)', '4'], ['Kashmiri Saffron (1 g)', '2'], ['Loose Sugar (per kg)', '1']]);
  await shell.execute(`document.querySelector('button[aria-label="Type quantity of Loose Sugar"]').click(); return true;`);
  await until('the quantity field', () => shell.execute(`return document.activeElement?.getAttribute('aria-label') === 'Quantity of Loose Sugar' || null;`));
  await focusedWindow(shell);
  await keysOnTime(['type', '--delay', '30', '0.5']);
  await run('xdotool', ['key', 'Return']);
  await linesBecome(shell, [['Kesar Gold Chakki Atta (1 kg)', '4'], ['Kashmiri Saffron (1 g)', '2'], ['Loose Sugar (per kg)', '0.5']]);

  // A saved customer links by the mobile alone, once the number has rested 350 ms.
  await shell.execute(
    `window.__mobileTimes = {};
     document.querySelector('#customer-mobile').addEventListener('input', () => { window.__mobileTimes.typed = performance.now(); });
     new MutationObserver((_, watch) => {
       if (document.querySelector('[data-testid="linked-customer"]')) { window.__mobileTimes.linked = performance.now(); watch.disconnect(); }
     }).observe(document.body, { childList: true, subtree: true });
     return true;`,
  );
  await type(shell, '#customer-mobile', '9876543210');
  const linked = await until('the linked customer', () =>
    shell.execute(`return document.querySelector('[data-testid="linked-customer"]')?.textContent ?? null;`));
  const times = await shell.execute('return window.__mobileTimes;');
  assert.ok(times.linked - times.typed >= 340, `linked ${Math.round(times.linked - times.typed)} ms after the last digit`);
  assert.match(linked, /^Ravi Kumar · 9876543210Change$/);
  assert.equal(await shell.execute(`return document.querySelector('#customer-name').value;`), 'Ravi Kumar');
  await photograph(shell, 'counter-bill');

  // A pasted number with the country code keeps its own ten digits.
  await pasteInto(shell, '#customer-mobile', '+91 98765 43210');
  assert.equal(await shell.execute(`return document.querySelector('#customer-mobile').value;`), '9876543210');

  // The customer stored with only a mobile links, and takes the name typed for this bill.
  await pasteInto(shell, '#customer-mobile', '9900011122');
  await until('the walk-in profile', () =>
    shell.execute(`return document.querySelector('[data-testid="linked-customer"]')?.textContent.includes('Saved customer linked · 9900011122') || null;`));
  assert.equal(await shell.execute(`return document.querySelector('#customer-name').readOnly;`), false);
  await type(shell, '#customer-name', 'meera joshi');
  await shell.execute('document.activeElement?.blur(); return true;');
  assert.equal(await shell.execute(`return document.querySelector('#customer-name').value;`), 'Meera Joshi');

  // A reload brings the bill back.
  await sleep(800); // the draft is written 300 ms after the last change
  await shell.execute('location.reload(); return true;');
  await until('the restored draft', async () =>
    ((await message(shell)) === 'Draft restored — continue billing where you left off' ? true : null), 45000);
  await linesBecome(shell, [['Kesar Gold Chakki Atta (1 kg)', '4'], ['Kashmiri Saffron (1 g)', '2'], ['Loose Sugar (per kg)', '0.5']]);
  // The customer comes back too: linked again by the mobile, with the name typed for this bill.
  await billBecomes(shell, 'the restored customer', () =>
    shell.execute(`return document.querySelector('[data-testid="linked-customer"]')?.textContent.includes('Saved customer linked · 9900011122') || null;`));
  assert.equal(await shell.execute(`return document.querySelector('#customer-name').value;`), 'Meera Joshi');
  await photograph(shell, 'counter-bill-restored');
});
