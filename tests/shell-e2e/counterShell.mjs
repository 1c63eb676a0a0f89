// The counter in the real shell as a cashier drives it: signed in on the sign-in page, the shop
// come down to this PC, codes typed as a wedge scanner types them, and the device's stored sales.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { LOCAL_ORIGIN, sleep } from './lib.mjs';
import { inPage, loadEngine } from './localFirstProbe.mjs';
import { cloudCall } from './cloud.mjs';
import { DEMO_OWNER, element, screenshot, submitPassword, until } from './signedInShell.mjs';

const run = promisify(execFile);
export const ORG = 'fdc8fff4-f859-45dd-bf12-7c5d810a9820';
export const MAIN_BRANCH = '41c4ff31-b3bf-479f-aae1-1d36c9694373';
export const CASHIER = { email: 'cashier@sharmastores.example', password: 'Cashier@2025' };
export const ATTA = '8906104500014';
export const TOOR_DAL = '8906104500052';
export const SCAN_BOX = 'input[aria-label="Scan or search"]';
export const RECEIPT_QUEUE = 'Counter-80';

export async function windowFocused(shell) {
  const id = await shell.window();
  await run('xdotool', ['windowfocus', '--sync', id]);
  return id;
}

/** `times` clicks of the mouse on the element, 40 ms apart (two: as an impatient person gives them).
 * A press of the real mouse is what lets a page hand an address to the desktop browser. */
export async function mouseClick(shell, selector, times = 1) {
  const windowId = await windowFocused(shell);
  const [x, y] = await shell.execute(`const r = document.querySelector(arguments[0]).getBoundingClientRect();
    return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`, [selector]);
  await run('xdotool', ['mousemove', '--window', windowId, '--sync', String(x), String(y)]);
  await run('xdotool', ['click', '--repeat', String(times), '--delay', '40', '1']);
}

export const scanBoxFocused = (shell) => shell.execute(`return document.activeElement?.matches(arguments[0]) ?? false;`, [SCAN_BOX]);

/** What a wedge scanner does: the code typed a few milliseconds a key, then Return. */
export async function wedgeScan(shell, code, { delayMs = 6 } = {}) {
  // Every key the page is given, to tell a key lost on the way from one the page dropped.
  await shell.execute(`window.__kxKeys = [];
    if (!window.__kxKeysOn) { window.__kxKeysOn = true; window.addEventListener('keydown', (e) => window.__kxKeys.push(e.key), true); }
    return true;`);
  await windowFocused(shell);
  // One stream, Return right after the last digit, as the scanner sends it (the codes are digits,
  // each its own key name).
  await run('xdotool', ['key', '--delay', String(delayMs), ...code.split(''), 'Return']);
}

/** The bill's lines as shown: each row's text and its quantity. */
export const lines = (shell) =>
  shell.execute(`return [...document.querySelectorAll('[data-testid="cart-line"]')].map((row) =>
    [row.textContent, row.querySelector('[data-testid="line-qty"]')?.textContent ?? null]);`);

export const cartLines = lines;

export async function quantitiesBecome(shell, expected, failureShot = 'counter-shell-failed') {
  try {
    return await until(`quantities ${JSON.stringify(expected)}`, async () => {
      const now = await lines(shell);
      const ok = now.length === expected.length && expected.every(([name, qty], i) => now[i][0].includes(name) && now[i][1] === qty);
      return ok ? now : null;
    }, 15000);
  } catch (error) {
    await screenshot(shell, failureShot);
    const box = await shell.execute(`return [document.querySelector(arguments[0])?.value, document.activeElement?.outerHTML.slice(0, 120)];`, [SCAN_BOX]);
    const keys = await shell.execute('return (window.__kxKeys ?? []).join(" ");');
    throw new Error(`${error.message}; lines ${JSON.stringify(await lines(shell))}, box ${JSON.stringify(box).slice(0, 200)}, keys the page got: ${keys}`);
  }
}

export const bannerText = (shell) => shell.execute(`return document.querySelector('[aria-label="Saved bill"] [role="status"]')?.textContent ?? null;`);

/** The new bill's saved banner, once it names a bill other than `previous`; answers the bill number. */
export async function savedBillNumber(shell, previous = null, timeoutMs = 30000) {
  const banner = await until('the saved banner', async () => {
    const text = await bannerText(shell);
    return text && /^Bill saved — \S+/.test(text) && text !== `Bill saved — ${previous}` ? text : null;
  }, timeoutMs);
  return banner.replace('Bill saved — ', '');
}

export async function photograph(shell, name) {
  for (const [width, height] of [[1280, 800], [1024, 680]]) {
    await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, { width, height });
    await sleep(500);
    await screenshot(shell, `${name}-${width}x${height}`);
  }
  await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, { width: 1280, height: 800 });
}

/** Signs an account of the demo shop in on the sign-in page and waits until the shop (its store
 * code and catalogue) has come down to this PC; answers the device's record of the shop. */
export async function signInOnThisPc(shell, account) {
  await until(`${account.email} signed in`, async () => {
    if (!(await shell.url()).includes('/login')) return true;
    await submitPassword(shell, account);
    await sleep(3000);
    return !(await shell.url()).includes('/login') || null;
  }, 60000);
  return until('the shop on this PC', async () => {
    await loadEngine(shell);
    const meta = await inPage(shell, `async (lf, orgId) => lf.getLocalDb().getMeta(orgId)`, [ORG]);
    return meta && meta.storeCode === 'SS' && meta.catalogSynced ? meta : null;
  }, 60000);
}

/** The demo cashier, signed in the same way. */
export const signInCashier = (shell) => signInOnThisPc(shell, CASHIER);

/** The same, from a freshly opened window's sign-in page. */
export async function cashierOnCounter(shell) {
  await shell.waitForPage('/login/');
  return signInCashier(shell);
}

/** Opens the counter view with the scan box ready and the catalogue loaded. */
export async function openCounter(shell) {
  await shell.navigate(`${LOCAL_ORIGIN}/shop/b/_/invoices/new/?mode=counter`);
  await element(shell, SCAN_BOX, 45000);
  await until('the scan box ready', async () => ((await scanBoxFocused(shell)) ? true : null), 20000);
  await sleep(1500); // the catalogue arrives
}

/** Waits until a save would not wait for the offers' answer (offline the refusal comes at once). */
export const offersAnswered = (shell) =>
  until('the offers answered', () => shell.execute(`return document.body.textContent.includes('Checking offers…') ? null : true;`), 10000);

const deviceSalesScript = `async (lf, orgId) => {
  const sales = await lf.getLocalDb().getAll('sales', orgId);
  return sales.map((s) => ({
    id: String(s.id),
    clientId: s.clientId ?? null,
    billNumber: s.billNumber ?? null,
    pending: s._pendingSync === true,
    method: s.paymentMethod ?? s.payments?.[0]?.method ?? null,
    totalRupees: s.totalRupees ?? null,
    paidRupees: s.paidRupees ?? null,
  }));
}`;

/** The sales stored on this PC: {id, clientId, billNumber, pending, method, totalRupees, paidRupees}. */
export async function deviceSales(shell) {
  await loadEngine(shell);
  return inPage(shell, deviceSalesScript, [ORG]);
}

const deviceOutboxScript = `async (lf, orgId) => {
  const rows = await lf.getLocalDb().getAll('outbox', orgId);
  const meta = await lf.getLocalDb().getMeta(orgId);
  return {
    rows: rows.map((r) => ({ kind: r.kind, status: r.status, attempts: r.attempts, lastError: r.lastError ?? null, createdAt: r.createdAt, syncingSince: r.syncingSince ?? null })),
    lastError: meta?.lastError ?? null,
    online: navigator.onLine,
  };
}`;

/** The outbox of this PC as the sync engine sees it, for a failure's message. */
export async function deviceOutbox(shell) {
  await loadEngine(shell);
  return inPage(shell, deviceOutboxScript, [ORG]);
}

/** A reader of the cloud as the demo owner sees it at the main branch, signed in once. */
export async function ownerCloudGet(cloud) {
  const signedIn = await cloudCall(cloud, 'POST', '/api/v1/auth/login', { body: DEMO_OWNER, headers: { 'X-Kalvendrix-Client': 'native' } });
  const headers = { Authorization: `Bearer ${signedIn.native.accessToken}`, 'X-Organization-Id': ORG, 'X-Branch-Id': MAIN_BRANCH };
  return (urlPath) => cloudCall(cloud, 'GET', urlPath, { headers });
}

/** The cloud's stock row of an item, as the owner's reader lists it. */
export async function cloudStockRow(get, id) {
  const rows = await get('/api/v1/shop/inventory');
  const row = (Array.isArray(rows) ? rows : rows.rows ?? rows.items ?? []).find((r) => r.id === id);
  if (!row) throw new Error(`${id} is not in the cloud's stock`);
  return row;
}

/** Clicks the first enabled button under `scope` whose text starts with `label`, once it shows. */
export const clickButton = (shell, scope, label) =>
  until(`"${label}"`, () => shell.execute(`const scope = document.querySelector(arguments[0]) ?? document;
    const button = [...scope.querySelectorAll('button')].find((b) => b.textContent.trim().startsWith(arguments[1]) && !b.disabled);
    if (!button) return null;
    button.click();
    return true;`, [scope, label]), 15000);
