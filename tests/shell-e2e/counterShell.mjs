// The counter page driven as a cashier drives it: signed in on the shell's own page, codes typed
// as a wedge scanner types them (one stream of keys through X, Return at the end), and the page's
// lines and saved-bill banner read back.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { sleep } from './lib.mjs';
import { inPage, loadEngine } from './localFirstProbe.mjs';
import { submitPassword, until } from './signedInShell.mjs';

const run = promisify(execFile);

export const ORG = 'fdc8fff4-f859-45dd-bf12-7c5d810a9820';
export const MAIN_BRANCH = '41c4ff31-b3bf-479f-aae1-1d36c9694373';
export const CASHIER = { email: 'cashier@sharmastores.example', password: 'Cashier@2025' };
export const SCAN_BOX = 'input[aria-label="Scan or search"]';
export const RECEIPT_QUEUE = 'Counter-80';

export async function windowFocused(shell) {
  const id = await shell.window();
  await run('xdotool', ['windowfocus', '--sync', id]);
  return id;
}

export const scanBoxFocused = (shell) =>
  shell.execute(`return document.activeElement?.matches(arguments[0]) ?? false;`, [SCAN_BOX]);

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
export const cartLines = (shell) =>
  shell.execute(`return [...document.querySelectorAll('[data-testid="cart-line"]')].map((row) =>
    [row.textContent, row.querySelector('[data-testid="line-qty"]')?.textContent ?? null]);`);

export const bannerText = (shell) =>
  shell.execute(`return document.querySelector('[aria-label="Saved bill"] [role="status"]')?.textContent ?? null;`);

/** Signs the demo cashier in on the sign-in page and waits until the shop has come down to this PC. */
export async function signInCashier(shell) {
  await until('the signed-in cashier', async () => {
    if (!(await shell.url()).includes('/login')) return true;
    await submitPassword(shell, CASHIER);
    await sleep(3000);
    return !(await shell.url()).includes('/login') || null;
  }, 60000);
  return until('the shop on this PC', async () => {
    await loadEngine(shell);
    const meta = await inPage(shell, `async (lf, orgId) => lf.getLocalDb().getMeta(orgId)`, [ORG]);
    return meta && meta.storeCode === 'SS' && meta.catalogSynced ? meta : null;
  }, 60000);
}

/** Every sale on the device: its identifier, number and whether it still waits for the cloud. */
export async function deviceSales(shell) {
  await loadEngine(shell);
  return inPage(shell, `async (lf, orgId) => {
    const sales = await lf.getLocalDb().getAll('sales', orgId);
    return sales.map((s) => ({ id: String(s.id), billNumber: s.billNumber ?? null, pending: s._pendingSync === true, method: s.paymentMethod ?? s.payments?.[0]?.method ?? null }));
  }`, [ORG]);
}
