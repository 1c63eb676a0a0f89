// The pages a signed-in owner works on, and how to tell one has settled on its own content:
// the page tour opens each of them, the start-up benchmark walks them over and over.
import { LOCAL_ORIGIN, sleep } from './lib.mjs';
import { until } from './signedInShell.mjs';

// Route (under the shell's own origin) → a text the settled page shows.
export const OWNER_PAGES = [
  ['/dashboard/', null],
  ['/shop/b/_/invoices/new/', null],
  ['/shop/b/_/invoices/', null],
  ['/shop/b/_/returns/', null],
  ['/shop/b/_/inventory/', null],
  ['/shop/b/_/inventory/report/', 'Stock health'],
  ['/shop/b/_/inventory/transfer/', null],
  ['/shop/b/_/inventory/lots/', null],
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
  ['/staff/me/', null],
  ['/settings/staff/', null],
  ['/settings/members/', null],
  ['/settings/branches/', null],
  ['/notifications/', null],
  ['/settings/storage/', null],
  ['/settings/profile/', 'Personal details'],
  ['/settings/organization/', 'Business basics'],
  ['/shortcuts/', null],
  ['/books/', 'Return period overview — KPIs and actions for this GST month.'],
  ['/books/?area=gst&section=return-prep', null],
  ['/books/?area=gst&section=export', null],
  ['/books/?area=gst&section=hsn', null],
  ['/books/?area=gst&section=tds', null],
  ['/books/?area=accounts&section=input-reconciliation', null],
  ['/books/?area=accounts&section=reports', null],
  ['/books/?area=setup&section=export-jobs', null],
  ['/books/?area=setup&section=certification', null],
  ['/shop/b/_/purchases/orders/', 'PO/26-27/0001'],
  ['/shop/b/_/purchases/orders/new/', 'Items to order'],
  ['/shop/b/_/purchases/orders/_/?nativeId=demo-po-gupta-0001', 'Purchase Order'],
  ['/shop/b/_/purchases/receipts/', 'GRN/26-27/0001'],
  ['/shop/b/_/purchases/receipts/new/', 'Received items'],
  ['/shop/b/_/purchases/receipts/_/?nativeId=demo-grn-gupta-0001', 'Goods Receipt Note'],
  ['/shop/b/_/purchases/notes/', 'Supplier debit'],
  ['/shop/b/_/purchases/notes/debit/new/', 'GST split (auto from GSTIN)'],
];

// A page still fetching says so with a trailing ellipsis ("Loading customers…", "Opening shop…").
const LOADING = /(Loading|Opening|Checking|Signing in)[^\n]*(\.\.\.|…)/;

/** The page's visible text once it has stopped changing and no loading text is left. */
export async function settledText(shell, route) {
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

