// The inventory tools in the real shell, as the owner: "Download for Excel (.xlsx)" saves the
// import template in the desktop's download folder (read back: bold header on a frozen first
// row); "Print barcodes" with one code scanned three times sends three labels reading
// "Rate Rs.1,250/-" to the label printer (a raw queue of the private print scheduler the suite
// starts, handing its jobs to a listener of this test); and "Hard merge duplicates" asks its
// question in the window's own GTK dialog, where Enter cancels and nothing is merged, and OK merges.
// Run by scripts/suites/53-printing-shell.sh.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { findWindows, LOCAL_ORIGIN, rawPrinterListener, removeHome, sleep, startShell } from './lib.mjs';
import { homeWithBrowser } from './desktopHome.mjs';
import { labelReaders } from './receiptTools.mjs';
import { cloudCall, startCloud } from './cloud.mjs';
import { click, DEMO_OWNER, element, screenshot, settledAt, submitPassword, until } from './signedInShell.mjs';

const run = promisify(execFile);
const OUTPUT = path.join(path.dirname(fileURLToPath(import.meta.url)), 'output');
const ORG = 'fdc8fff4-f859-45dd-bf12-7c5d810a9820';
const MAIN_BRANCH = '41c4ff31-b3bf-479f-aae1-1d36c9694373';
const DIYA = { name: 'Brass Diya', barcode: '8906104599018' };
const TEMPLATE = 'inventory-import-template.xlsx';

let cloud;
let shell;
let desktop;
let labels;
let owner;

async function photograph(name) {
  for (const [width, height] of [[1280, 800], [1024, 680]]) {
    await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, { width, height });
    await sleep(500);
    await screenshot(shell, `${name}-${width}x${height}`);
  }
  await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, { width: 1280, height: 800 });
}

const pageSays = (text) => shell.execute(`return document.body.innerText.includes(arguments[0]) || null;`, [text]);

async function stockRows() {
  const answer = await owner('GET', '/api/v1/shop/inventory');
  return Array.isArray(answer) ? answer : answer.items;
}

/** Clicks the button whose text is exactly `label`, inside `scope` (a CSS selector) when given. */
async function clickButton(label, scope = 'body') {
  const id = await until(`the button "${label}"`, () =>
    shell.execute(`const [label, scope] = arguments;
      const b = [...(document.querySelector(scope)?.querySelectorAll('button, [role="tab"], [role="menuitem"]') ?? [])]
        .find((x) => !x.disabled && x.textContent.trim() === label);
      if (!b) return null; b.id = b.id || 'kx-button-' + Math.random().toString(36).slice(2); return b.id;`, [label, scope]));
  await click(shell, `#${id}`);
}

async function openTools() {
  await shell.navigate(`${LOCAL_ORIGIN}/shop/b/_/inventory/`);
  await until('the stock list', () => shell.execute(`return document.querySelector('[data-testid="product-row"]') ? true : null;`), 60000);
  await clickButton('More options');
  await clickButton('Import & tools');
  await until('the tools dialog', () => pageSays('Inventory tools'));
}

/** A React-controlled select set as a person picking an option does. */
async function choose(selector, optionText) {
  const chosen = await until(`"${optionText}" in ${selector}`, () =>
    shell.execute(`const [selector, text] = arguments; const select = document.querySelector(selector);
      const option = select && [...select.options].find((o) => o.textContent.includes(text));
      if (!option || select.disabled) return null;
      Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, option.value);
      select.dispatchEvent(new Event('change', { bubbles: true })); return option.value;`, [selector, optionText]));
  return chosen;
}

before(async () => {
  assert.ok(process.env.CUPS_SERVER && process.env.KX_LABEL_PORT, 'the suite starts the print scheduler and points the Labels queue at a loopback port');
  labels = await rawPrinterListener(Number(process.env.KX_LABEL_PORT));
  cloud = await startCloud();
  const login = await cloudCall(cloud, 'POST', '/api/v1/auth/login', { body: DEMO_OWNER, headers: { 'X-Kalvendrix-Client': 'native' } });
  const headers = { Authorization: `Bearer ${login.native.accessToken}`, 'X-Organization-Id': ORG, 'X-Branch-Id': MAIN_BRANCH, 'X-Kalvendrix-Client': 'native' };
  owner = (method, urlPath, body) => cloudCall(cloud, method, urlPath, { headers, body });
  // A ₹1,250 item with its own code to label, and "Rice" twice for the merge.
  const imported = await owner('POST', '/api/v1/shop/inventory/tools', {
    action: 'bulk-import',
    csv: `name,sell price,barcode,quantity\n${DIYA.name},1250,${DIYA.barcode},4\nRice,60,,2\nRice,60,,5\n`,
  });
  assert.equal(imported.created, 3, JSON.stringify(imported));
  desktop = homeWithBrowser();
  // The merge's question is the window's own dialog, answered below as a person would.
  shell = await startShell({ home: desktop.home, env: { ...cloud.shellEnv(), KX_TEST_SCRIPT_DIALOGS: 'on-screen' } });
  await shell.waitForPage('/login/');
  await submitPassword(shell, DEMO_OWNER);
  await settledAt(shell, '/dashboard/');
});

after(async () => {
  await shell?.close({ keepHome: true });
  if (desktop) removeHome(desktop.home);
  await cloud?.stop();
  await labels?.close();
});

test('"Download for Excel (.xlsx)" saves the template with a bold, frozen header row in the downloads', async () => {
  await openTools();
  await photograph('inventory-tools-shell-upload');
  await clickButton('Download for Excel (.xlsx)');
  await until('the workbook in the downloads', () => (readdirSync(desktop.downloads).includes(TEMPLATE) ? true : null), 30000);
  await sleep(500);
  assert.deepEqual(readdirSync(desktop.downloads), [TEMPLATE]);
  const file = path.join(desktop.downloads, TEMPLATE);
  const part = async (name) => (await run('unzip', ['-p', file, name], { maxBuffer: 8 << 20 })).stdout;
  const workbook = await part('xl/workbook.xml');
  assert.match(workbook, /<sheet [^>]*name="Products"/);
  const sheet = await part('xl/worksheets/sheet1.xml');
  // The first row stays on screen while the rest scrolls.
  assert.match(sheet, /<pane [^>]*ySplit="1"[^>]*state="frozen"|<pane [^>]*state="frozen"[^>]*ySplit="1"/, sheet.slice(0, 600));
  const shared = [...(await part('xl/sharedStrings.xml')).matchAll(/<t[^>]*>([^<]*)<\/t>/g)].map((m) => m[1]);
  const cellText = (cell) => {
    const value = /<v>([^<]*)<\/v>/.exec(cell)?.[1];
    if (/t="s"/.test(cell)) return shared[Number(value)];
    return /<is><t[^>]*>([^<]*)<\/t><\/is>/.exec(cell)?.[1] ?? value;
  };
  const row = (n) => [...(new RegExp(`<row [^>]*r="${n}"[^>]*>(.*?)</row>`).exec(sheet)?.[1] ?? '').matchAll(/<c [^>]*?(?:\/>|>.*?<\/c>)/g)].map((m) => m[0]);
  const header = row(1);
  assert.equal(cellText(header[0]), 'name');
  assert.equal(cellText(header[1]), 'brand');
  assert.ok(header.length >= 15, `${header.length} header cells`);
  // Every header cell's style draws its font bold; the sample row's does not.
  const styles = await part('xl/styles.xml');
  const fonts = [...(/<fonts[^>]*>(.*?)<\/fonts>/s.exec(styles)?.[1] ?? '').matchAll(/<font>(.*?)<\/font>|<font\/>/gs)].map((m) => m[1] ?? '');
  const formats = [...(/<cellXfs[^>]*>(.*?)<\/cellXfs>/s.exec(styles)?.[1] ?? '').matchAll(/<xf [^>]*>/g)].map((m) => Number(/fontId="(\d+)"/.exec(m[0])?.[1] ?? 0));
  const bold = (cell) => /<b\/>|<b val="1"\/>/.test(fonts[formats[Number(/ s="(\d+)"/.exec(cell)?.[1] ?? 0)]] ?? '');
  assert.ok(header.every(bold), `header styles: ${header.map((c) => / s="(\d+)"/.exec(c)?.[1]).join(',')}; fonts ${fonts.join(' | ')}`);
  const sample = row(2);
  assert.ok(sample.length > 0 && !sample.some(bold), 'the sample row is plain');
  await clickButton('Close', '[role="dialog"]').catch(() => shell.execute(`document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })); return true;`));
});

test('"Print barcodes" with one code scanned three times prints three ₹1,250 labels at the label printer', async () => {
  const readers = await labelReaders();
  await shell.execute(`localStorage.setItem('dravelle.print.devicePrinterIds', JSON.stringify({ label: 'Labels' })); return true;`);
  await shell.navigate(`${LOCAL_ORIGIN}/shop/b/_/inventory/`);
  await until('the stock list', () => shell.execute(`return document.querySelector('[data-testid="product-row"]') ? true : null;`), 60000);
  await clickButton('Print barcodes');
  const box = await element(shell, '[data-testid="barcode-print-dialog"] input[placeholder="Scan or type barcode"]');
  for (let i = 0; i < 3; i += 1) {
    await shell.wd('POST', `/session/${shell.sessionId}/element/${box}/value`, { text: `${DIYA.barcode}\uE007` });
    await until('the scan box emptied', () => shell.execute(`return document.querySelector('[data-testid="barcode-print-dialog"] input[placeholder="Scan or type barcode"]').value === '' || null;`));
  }
  const summary = () => shell.execute(`return document.querySelector('[data-testid="label-summary"]')?.textContent ?? null;`);
  await until('one row of three', async () => ((await summary()) === '3 label(s) across 1 item(s)' ? true : null));
  await photograph('inventory-labels-shell-batch');
  await clickButton('Print', '[data-testid="barcode-print-dialog"]');
  await until('the label job', () => (labels.jobs.length >= 1 ? true : null), 30000);
  await sleep(1000);
  assert.equal(labels.jobs.length, 1);
  const blocks = readers.decodeTspl(labels.jobs[0]);
  const stickers = blocks.flatMap((b) => Array.from({ length: b.prints }, () => b.barcodes.map((x) => x.value)).flat());
  assert.deepEqual(stickers, [DIYA.barcode, DIYA.barcode, DIYA.barcode]);
  const texts = blocks.flatMap((b) => b.texts.map((x) => x.text));
  assert.ok(texts.includes('Rate Rs.1,250/-'), texts.join(' | '));
  assert.ok(texts.includes(DIYA.name), texts.join(' | '));
  await until('the printed notice', () => pageSays('3 labels across 1 items.'));
});

/** The window's own question: a second window of the shell's title, over the first. */
async function questionWindow(main) {
  return until('the question over the window', async () => (await findWindows()).find((id) => id !== main) ?? null, 20000);
}

/** Presses the merge button from a timer, so that the driver's call returns while the question waits. */
async function pressMergeLater() {
  await shell.execute(`const b = [...document.querySelectorAll('button')].find((x) => x.textContent.trim() === 'Hard merge duplicates');
    setTimeout(() => b.click(), 100); return !b.disabled;`);
}

test('"Hard merge duplicates" asks in the window\'s own dialog: Enter cancels, OK merges', async () => {
  await openTools();
  await clickButton('Merge', '[role="dialog"]');
  await choose('#merge-group', 'Rice (2 rows)');
  await choose('#merge-keep', 'qty 2');
  const main = (await findWindows())[0];
  assert.equal((await findWindows()).length, 1);

  // Enter answers the question's default, Cancel: nothing is sent.
  await pressMergeLater();
  const question = await questionWindow(main);
  mkdirSync(OUTPUT, { recursive: true });
  await run('import', ['-window', 'root', path.join(OUTPUT, 'inventory-merge-question-shell.png')]);
  await run('xdotool', ['windowfocus', '--sync', question]);
  await run('xdotool', ['key', '--window', question, 'Return']);
  await until('the question gone', async () => ((await findWindows()).length === 1 ? true : null));
  await sleep(1500);
  assert.equal((await stockRows()).filter((r) => r.name === 'Rice').length, 2, 'cancelled: both rows kept');
  assert.equal(await pageSays('Merged'), null);

  // OK merges the second row into the first with its stock.
  await pressMergeLater();
  const again = await questionWindow(main);
  await run('xdotool', ['windowfocus', '--sync', again]);
  await run('xdotool', ['key', '--window', again, 'alt+o']);
  await until('the merged notice', () => pageSays('Merged 1 duplicate(s). Combined 5 extra units into stock.'), 30000);
  const rice = (await stockRows()).filter((r) => r.name === 'Rice');
  assert.equal(rice.length, 1);
  assert.equal(Number(rice[0].quantity), 7);
  await photograph('inventory-tools-shell-merged');
});
