// The books' subledgers in real Chromium against the cloud stand-in, as the owner: a credit bill
// shows in the customer's party ledger and a payment against it is recorded; the demo's current
// account takes last month's 12-line statement, auto-matches ten lines, takes a split and a hand
// match and ends "Fully reconciled for this period."; the demo's Split AC is in the register and
// the books and writes off ₹750 this month, a fridge bought today ₹500 from next month; the demo's
// ₹1,00,000 loan at 12 % owes ₹1,000 of interest this month and a new loan posts its receipt.
// Photographed at both window sizes (e2e/output/).
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openBrowser, type BrowserSession } from './harness/browser';
import { waitForPageText } from './harness/photos';
import { CloudStandIn } from './harness/cloud';
import { DEMO_OWNER, DEMO_SHOP } from './harness/demo';
import { pageFetch, postJson } from './harness/pageFetch';

const OUTPUT = path.resolve(__dirname, 'output');
const SIZES = [
  { width: 1280, height: 800 },
  { width: 1024, height: 680 },
] as const;
const SHOP_HEADERS = { 'Content-Type': 'application/json', 'X-Organization-Id': DEMO_SHOP.id, 'X-Branch-Id': DEMO_SHOP.mainBranchId };

let cloud: CloudStandIn;
let browser: BrowserSession;

beforeAll(async () => {
  mkdirSync(OUTPUT, { recursive: true });
  cloud = await CloudStandIn.start();
  browser = await openBrowser(cloud);
  const { page } = browser;
  await page.setViewportSize(SIZES[0]);
  await page.goto('/login');
  await page.evaluate(() => localStorage.clear());
  const signIn = await postJson(page, '/api/v1/auth/login', { email: DEMO_OWNER.email, password: DEMO_OWNER.password });
  expect(signIn.ok && signIn.status).toBe(200);
});

afterAll(async () => {
  await browser?.close();
  await cloud?.stop();
});

// Both window sizes, scrolled to what the photo is of when that is given.
async function photograph(page: Page, name: string, focus?: string): Promise<void> {
  for (const size of SIZES) {
    await page.setViewportSize(size);
    await page.waitForTimeout(300);
    if (focus) await page.getByTestId(focus).first().evaluate((el) => el.scrollIntoView({ block: 'start' }));
    await page.screenshot({ path: path.join(OUTPUT, `${name}-${size.width}x${size.height}.png`), fullPage: false });
  }
  await page.setViewportSize(SIZES[0]);
}

async function shopFetch<T>(page: Page, urlPath: string, init: { method?: string; body?: unknown } = {}): Promise<{ status: number; data: T }> {
  const answer = await pageFetch(page, urlPath, {
    method: init.method ?? 'GET',
    headers: SHOP_HEADERS,
    body: init.body === undefined ? undefined : JSON.stringify(init.body),
  });
  if (!answer.ok) throw new Error(answer.error);
  const json = answer.json as { data: T };
  return { status: answer.status, data: json.data };
}

const waitForText = (page: Page, text: string, name: string) => waitForPageText(page, text, `subledgers-${name}`);

function indiaMonth(offset = 0): { period: string; key: string } {
  const india = new Date(Date.now() + 330 * 60_000);
  const at = new Date(Date.UTC(india.getUTCFullYear(), india.getUTCMonth() + offset, 1));
  const mm = String(at.getUTCMonth() + 1).padStart(2, '0');
  return { period: `${mm}${at.getUTCFullYear()}`, key: `${at.getUTCFullYear()}-${mm}` };
}

const rupees = (paise: number) => (paise / 100).toFixed(2);

interface SessionCandidate {
  id: string;
  amountPaise: string;
  entryDate: string;
}

describe('books subledgers', () => {
  it('keeps party, bank, asset and loan ledgers to the paisa', async () => {
    const { page } = browser;
    const { period, key } = indiaMonth();

    // A credit bill to a customer.
    const sale = (id: string, total: number, method: string, customerName?: string, gstRupees = 0) => ({
      id,
      kind: 'sale.create',
      payload: { clientId: id, invoiceKind: 'TAX', paymentMethod: method, totalRupees: total, gstRupees, customerName, items: [{ name: 'Toor Dal', qty: 1, priceRupees: total }] },
    });
    const pushed = await shopFetch(page, '/api/v1/sync/push', {
      method: 'POST',
      body: { items: [sale('sub-e2e-credit', 1180, 'CREDIT', 'Verma Kirana', 180)] },
    });
    expect(pushed.status).toBe(200);
    expect((await shopFetch(page, '/api/v1/books/posting-queue', { method: 'POST', body: { action: 'sync-unposted' } })).status).toBe(200);

    // The month's GSTR-1 carries the credit bill's ₹180 of tax among the month's B2C bills.
    await page.goto(`/books?area=gst&section=registers&period=${period}`);
    await waitForText(page, 'GSTR-1 GST Summary', 'registers');
    await page.getByTestId('gst-settlement').waitFor({ timeout: 30_000 });
    const g1 = await shopFetch<{ rows: { id: string; cgstPaise: string; sgstPaise: string; count: number }[] }>(
      page,
      `/api/v1/gst/registers?periodKey=${key}&register=gstr1-summary`,
    );
    const total = g1.data.rows.find((r) => r.id === 'total');
    expect(Number(total?.cgstPaise) + Number(total?.sgstPaise)).toBeGreaterThanOrEqual(18000);
    await photograph(page, 'books-gst-registers');

    // Parties: the customer's bill and a payment against it.
    await page.goto(`/books?area=accounts&section=parties&period=${period}`);
    await waitForText(page, 'Supplier and customer ledgers with bill-wise outstanding', 'parties');
    await photograph(page, 'books-parties');
    await page.getByRole('button', { name: 'Customers' }).click();
    await page.locator('tr', { hasText: 'Verma Kirana' }).getByRole('button', { name: 'View ledger' }).click();
    await waitForText(page, 'Bill-wise outstanding', 'party-ledger');
    await waitForText(page, 'Customer · B2C · AR · Balance', 'party-description');
    await page.getByLabel('Bill').selectOption({ index: 1 });
    await page.getByLabel('Amount (₹)').fill('2000');
    await page.getByRole('button', { name: 'Record payment' }).click();
    // The cloud's "Payment exceeds outstanding balance" in the words the app shows it.
    await waitForText(page, 'Payment is more than the outstanding balance.', 'payment-refused');
    await page.getByLabel('Amount (₹)').fill('180');
    await page.getByRole('button', { name: 'Record payment' }).click();
    await waitForText(page, 'Payment recorded against bill.', 'payment');
    await waitForText(page, 'PARTIAL', 'partial');
    await page.getByTestId('account-ledger-book').waitFor();
    await photograph(page, 'books-party-ledger');
    await photograph(page, 'books-party-ledger-book', 'account-ledger-book');

    // Bank: the demo's current account and last month's statement from its bank: ten lines the
    // books hold as they are, one payment of two bills and a cheque that cleared a week late.
    const last = indiaMonth(-1);
    await page.goto(`/books?area=accounts&section=bank&period=${last.period}`);
    await waitForText(page, 'Reconciliation session · ', 'bank-session');
    const accounts = await shopFetch<{ id: string; name: string }[]>(page, '/api/v1/books/bank-accounts');
    expect(accounts.data.map((a) => a.name)).toEqual(['Current account']);
    const accountId = accounts.data[0]?.id ?? '';
    const sessions = await shopFetch<{ id: string }[]>(page, `/api/v1/reconciliation/bank-sessions?bankAccountId=${accountId}&periodKey=${last.key}`);
    const view = await shopFetch<{ tieOut: { booksClosingBalancePaise: string }; journalCandidates: SessionCandidate[] }>(
      page,
      `/api/v1/reconciliation/bank-sessions/${sessions.data[0]?.id}`,
    );
    // The statement opens where the books stood before the month.
    let balance = Number(view.data.tieOut.booksClosingBalancePaise) - view.data.journalCandidates.reduce((sum, c) => sum + Number(c.amountPaise), 0);
    const statement: [number, string, number][] = [
      [3, 'NEFT CR LOAN DISBURSAL MARWAR TRADERS CCS', 10_000_000],
      [5, 'NEFT DR COOLING POINT SPLIT AC', -4_500_000],
      [7, 'BILLPAY ELECTRICITY', -341_250],
      [9, 'CASH DEPOSIT', 1_500_000],
      [11, 'ACH DR INTERNET', -118_000],
      [13, 'INSURANCE PREMIUM', -62_540],
      [15, 'NEFT DR FIT-OUT', -985_000],
      [17, 'SERVICE CHARGES', -23_600],
      [19, 'CASH DEPOSIT', 750_000],
      [21, 'NEFT DR SWEETS', -425_000],
      [24, 'NEFT DR BATCH 2 PAYEES', -1_846_000],
      [27, 'CHQ 000412 CLEARED', -645_000],
    ];
    const rows = ['Date, Narration, Amount, Balance'];
    for (const [day, narration, amount] of statement) {
      balance += amount;
      rows.push(`${last.key}-${String(day).padStart(2, '0')},${narration},${rupees(amount)},${rupees(balance)}`);
    }
    await page.getByLabel('Statement CSV').fill(rows.join('\n'));
    await page.getByRole('button', { name: 'Import CSV' }).click();
    await waitForText(page, 'Imported 12 statement lines', 'bank-import');
    await page.getByRole('button', { name: 'Auto-match', exact: true }).click();
    await waitForText(page, 'Matched 10 lines', 'bank-match');
    await photograph(page, 'books-bank-to-match', 'bank-statement-lines');
    const lines = page.getByTestId('bank-statement-lines');
    await lines.locator('li', { hasText: 'NEFT DR BATCH 2 PAYEES' }).getByRole('button', { name: 'Apply split (2 lines)' }).click();
    await waitForText(page, 'Split match applied.', 'bank-split');
    // The cheque by hand: the books' entry a week before the bank cleared it.
    const cheque = page.getByLabel('Match CHQ 000412 CLEARED');
    const option = cheque.locator('option', { hasText: 'Cheque 000412: printing of bill books' });
    await cheque.selectOption((await option.getAttribute('value')) ?? '');
    await waitForText(page, 'Statement line updated', 'bank-hand-match');
    await waitForText(page, 'Fully reconciled for this period.', 'bank-reconciled');
    await photograph(page, 'books-bank');
    await photograph(page, 'books-bank-session', 'bank-tie-out');

    // The demo's Split AC, bought last month, is in the register and the books.
    await page.goto(`/books?area=accounts&section=fixed-assets&period=${period}`);
    await page.getByTestId('asset-register').getByText('Split AC').waitFor({ timeout: 30_000 });
    const demoTb = await shopFetch<{ rows: { code: string; debitPaise: string }[] }>(page, '/api/v1/books/reports?report=trial-balance');
    expect(Number(demoTb.data.rows.find((r) => r.code === 'FIXED_ASSETS')?.debitPaise)).toBe(4_500_000);

    // Fixed assets: a display fridge bought today writes off ₹500 a month from next month, as
    // the Split AC writes off ₹750 this month.
    await page.getByLabel('What did you buy?').fill('Display fridge');
    await page.getByLabel('Purchase amount ₹').fill('30000');
    await page.getByLabel('Paid via').selectOption('BANK');
    await page.getByRole('button', { name: 'Record asset' }).click();
    await waitForText(page, 'Asset added to register and posted to books', 'asset');
    await waitForText(page, 'Shop equipment', 'asset-register');
    await photograph(page, 'books-fixed-assets', 'asset-register');
    const tb = await shopFetch<{ rows: { code: string; debitPaise: string }[] }>(page, '/api/v1/books/reports?report=trial-balance');
    expect(Number(tb.data.rows.find((r) => r.code === 'FIXED_ASSETS')?.debitPaise)).toBe(7_500_000);
    await page.goto(`/books?area=accounts&section=depreciation&period=${period}`);
    await waitForText(page, 'Split AC: ₹750', 'depreciation');
    await page.goto(`/books?area=accounts&section=depreciation&period=${indiaMonth(1).period}`);
    await waitForText(page, 'Display fridge: ₹500', 'depreciation-next');
    await photograph(page, 'books-depreciation');

    // Loans: the demo's ₹1,00,000 at 12 % from last month owes ₹1,000.00 of interest this month;
    // a second one is taken today.
    await page.goto(`/books?area=accounts&section=loans&period=${period}`);
    await waitForText(page, 'Marwar Traders Co-operative Credit Society', 'demo-loan');
    await waitForText(page, 'Interest due this period: ₹1,000', 'demo-loan-interest');
    await page.getByLabel('Lender').fill('State Bank');
    await page.getByLabel('Principal (₹)').fill('100000');
    await page.getByRole('button', { name: 'Add loan & post receipt' }).click();
    await waitForText(page, 'Loan created and receipt posted.', 'loan');
    await waitForText(page, 'Principal remaining: ₹1,00,000', 'loan-list');
    await photograph(page, 'books-loans');

    // Setup: how many of the six steps before going live are done.
    await page.goto(`/books?area=setup&section=gst-profile&period=${period}`);
    await waitForText(page, 'of 6 steps done — finish before going live', 'setup-checklist');
    await photograph(page, 'books-setup-checklist');
  });
});
