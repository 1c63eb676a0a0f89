// Every page a signed-in owner works on, opened in the real window: each one settles on its own
// content (no error view, no endless loading) and is photographed at both window sizes, so a
// person can look at the program as the shop sees it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LOCAL_ORIGIN, sleep } from './lib.mjs';
import { screenshot, signedInShell, until } from './signedInShell.mjs';

// Route (under the shell's own origin) → a text the settled page shows.
const PAGES = [
  ['/dashboard/', null],
  ['/shop/b/_/invoices/new/', null],
  ['/shop/b/_/invoices/', null],
  ['/shop/b/_/returns/', null],
  ['/shop/b/_/inventory/', null],
  ['/shop/b/_/purchases/', null],
  ['/shop/b/_/purchases/new/', null],
  ['/shop/b/_/purchases/suppliers/', null],
  ['/shop/b/_/customers/', null],
  ['/shop/b/_/customers/top/', null],
  ['/shop/b/_/udhaar/', null],
  ['/shop/b/_/offers/', null],
  ['/shop/b/_/gift-cards/', null],
  ['/engagement/', 'Enable membership'],
  ['/engagement/?tab=loyalty', 'Enable loyalty points'],
  ['/shop/b/_/reports/engagement/membership/', 'Active members'],
  ['/shop/b/_/reports/engagement/loyalty/', 'Outstanding points'],
  // Figure labels are drawn in capitals, and the page's text reads them as drawn.
  ['/shop/b/_/reports/engagement/wallet/', 'TOTAL LIABILITY'],
  ['/shop/b/_/reports/engagement/gift-cards/', 'OUTSTANDING LIABILITY'],
  ['/shop/b/_/cash-count/', null],
  ['/shop/b/_/my-sales/', null],
  ['/shop/b/_/scan/', null],
  ['/shop/b/_/invoices/settings/', null],
  ['/shop/b/_/expenses/', null],
  ['/shop/b/_/expenses/report/', null],
  ['/shop/b/_/reports/', null],
  ['/shop/b/_/reports/analytics/', null],
  ['/shop/b/_/reports/timing/', null],
  ['/shop/b/_/activity/', null],
  ['/shop/b/_/whatsapp/', null],
  ['/staff/', null],
  ['/staff/today/', null],
  ['/notifications/', null],
  ['/settings/storage/', null],
  ['/settings/profile/', 'Personal details'],
  ['/settings/organization/', 'Business basics'],
  ['/shortcuts/', null],
  ['/books/', 'Return period overview — KPIs and actions for this GST month.'],
  ['/shop/b/_/purchases/orders/', 'PO/26-27/0001'],
  ['/shop/b/_/purchases/orders/new/', 'Items to order'],
  ['/shop/b/_/purchases/orders/_/?nativeId=demo-po-gupta-0001', 'Purchase Order'],
  ['/shop/b/_/purchases/receipts/', 'GRN/26-27/0001'],
  ['/shop/b/_/purchases/receipts/new/', 'Received items'],
  ['/shop/b/_/purchases/receipts/_/?nativeId=demo-grn-gupta-0001', 'Goods Receipt Note'],
  ['/shop/b/_/purchases/notes/', 'Supplier debit'],
  ['/shop/b/_/purchases/notes/debit/new/', 'GST split (auto from GSTIN)'],
];

// The demo contractor's pages, opened as Vikram: identifiers travel in the query, as the
// shell's own links carry them.
const HALL = '4632c02c-8f6d-43f4-b932-9bfaaa14aac9';
const RAMESH = '0b7c3a51-2d1e-4f6a-8c9b-1a2b3c4d5e03';
const PROJECT_PAGES = [
  ['/projects/', 'Community Hall'],
  [`/projects/_/?nativeId=${HALL}`, 'Spent by Partner'],
  [`/projects/_/?nativeId=${HALL}&tab=expenses`, 'Site tea and water'],
  [`/projects/_/invoices/new/?nativeId=${HALL}`, 'New client invoice'],
  [`/projects/_/vendors/_/?nativeId=${HALL}&nativeId2=${RAMESH}`, 'got from you'],
  [`/expenses/new/?projectId=${HALL}`, 'Record what you paid from your pocket'],
  ['/work-orders/new/', 'Upload & Review'],
  ['/contractor/boq/', 'Select a project to continue.'],
  ['/contractor/material/', 'Select a project to continue.'],
];
const CONTRACTOR = { email: 'vikram@kapoorconstructions.example', password: 'Kapoor@2025' };

// A page still fetching says so with a trailing ellipsis ("Loading customers…", "Opening shop…").
const LOADING = /(Loading|Opening|Checking|Signing in)[^\n]*(\.\.\.|…)/;

/** The page's visible text once it has stopped changing and no loading text is left. */
async function settledText(shell, route) {
  let last = null;
  return until(`${route} settled`, async () => {
    const url = await shell.url();
    const path = route.split('?')[0];
    const tail = path.includes('/_/') ? path.slice(path.lastIndexOf('/_/') + 2) : path;
    if (!url.startsWith(LOCAL_ORIGIN) || !new URL(url).pathname.endsWith(tail)) return null;
    const text = await shell.execute(
      `return document.readyState === 'complete' && !document.querySelector('[data-signing-in],[aria-busy="true"]')
         ? (document.querySelector('main') ?? document.body).innerText : null;`,
    );
    if (text === null || LOADING.test(text)) { last = null; return null; }
    if (text !== last) { last = text; await sleep(600); return null; }
    return text;
  }, 45000);
}

/** Opens each page, waits for it to settle and photographs it; answers what was wrong. */
async function tour(shell, pages) {
  const problems = [];
  // Parts of routes, comma-separated, to look at some pages again.
  const only = process.env.KX_TOUR_ONLY?.split(',').filter(Boolean);
  for (const [route, expected] of pages.filter(([r]) => !only || only.some((part) => r.includes(part)))) {
    await shell.navigate(`${LOCAL_ORIGIN}${route}`);
    let text;
    try {
      text = await settledText(shell, route);
    } catch (error) {
      const shown = await shell.execute('return document.body.innerText.slice(0, 300);');
      problems.push(`${route}: ${error.message} — shows ${JSON.stringify(shown)}`);
      text = '';
    }
    const alert = await shell.execute(
      `return [...document.querySelectorAll('[role="alert"]')].map((e) => e.innerText).join(' | ');`,
    );
    if (/Something went wrong/.test(alert)) problems.push(`${route}: error view — ${alert}`);
    if (expected && !text.includes(expected)) problems.push(`${route}: no "${expected}"`);
    const name = `tour${route.split('?')[0].replaceAll('/_/', '/').replace(/\/$/, '').replaceAll('/', '-')}${route.split('?')[0].endsWith('/_/') ? '-one' : ''}${route.includes('tab=') ? `-${route.split('tab=')[1]}` : ''}`;
    for (const [width, height] of [[1280, 800], [1024, 680]]) {
      await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, { width, height });
      await screenshot(shell, `${name}-${width}x${height}`);
    }
    await shell.wd('POST', `/session/${shell.sessionId}/window/rect`, { width: 1280, height: 800 });
  }
  return problems;
}

test('every owner page opens on its own content at both window sizes', async (t) => {
  const { shell } = await signedInShell(t);
  assert.deepEqual(await tour(shell, PAGES), []);
});

test('the contractor\'s project pages open on their own content at both window sizes', async (t) => {
  const { shell } = await signedInShell(t, CONTRACTOR);
  assert.deepEqual(await tour(shell, PROJECT_PAGES), []);
});
