// The books' setup and controls in real Chromium against the cloud stand-in, as the demo owner:
// the demo's 194J deduction in the TDS summary, a steel tumbler without an HSN code taking the
// catalogue's suggestion, a sandbox IRN and e-way bill for a B2B tax invoice, an audit scan, a
// certification run that refuses to skip to production, and the maker-checker threshold.
// Photographed at both window sizes (e2e/output/).
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn } from './harness/cloud';
import { DEMO_OWNER, DEMO_SHOP } from './harness/demo';
import { pageFetch } from './harness/pageFetch';
import { photograph, signInAs, waitForPageText } from './harness/photos';

const SHOP_HEADERS = { 'Content-Type': 'application/json', 'X-Organization-Id': DEMO_SHOP.id, 'X-Branch-Id': DEMO_SHOP.mainBranchId };

let cloud: CloudStandIn;
let browser: BrowserSession;

beforeAll(async () => {
  cloud = await CloudStandIn.start();
  browser = await openBrowser(cloud);
  await browser.page.setViewportSize({ width: 1280, height: 800 });
  await signInAs(browser.page, DEMO_OWNER);
});

afterAll(async () => {
  await browser?.close();
  await cloud?.stop();
});

async function shopFetch<T>(page: Page, urlPath: string, init: { method?: string; body?: unknown } = {}): Promise<{ status: number; data: T }> {
  const answer = await pageFetch(page, urlPath, {
    method: init.method ?? 'GET',
    headers: SHOP_HEADERS,
    body: init.body === undefined ? undefined : JSON.stringify(init.body),
  });
  if (!answer.ok) throw new Error(answer.error);
  return { status: answer.status, data: (answer.json as { data: T }).data };
}

const waitForText = (page: Page, text: string) => waitForPageText(page, text);

function indiaPeriod(): string {
  const india = new Date(Date.now() + 330 * 60_000);
  return `${String(india.getUTCMonth() + 1).padStart(2, '0')}${india.getUTCFullYear()}`;
}

describe('books setup and controls', () => {
  it('records, suggests, issues, scans and certifies through the pages', async () => {
    const { page } = browser;
    const period = indiaPeriod();
    const open = (area: string, section: string) => page.goto(`/books?area=${area}&section=${section}&period=${period}`);

    // TDS: the demo's ₹1,500 withheld on ₹15,000 of fees, then one more deduction by hand.
    await open('gst', 'tds');
    await waitForText(page, '194J · TDS · 10.00%');
    await waitForText(page, 'TDS u/s 194J · POSTED');
    await page.getByLabel('Base amount (₹)').fill('2000');
    await page.getByRole('button', { name: 'Record & post to books' }).click();
    await waitForText(page, 'TDS u/s 194J recorded: ₹200 on base ₹2,000.');
    await photograph(page, 'books-tds');

    // HSN/SAC: the demo's steel tumbler has none; the catalogue suggests 7323.
    await open('gst', 'hsn');
    await waitForText(page, '1 missing HSN/SAC');
    await photograph(page, 'books-hsn');
    await page.getByRole('row', { name: /Steel Tumbler/ }).getByRole('button', { name: 'Review' }).click();
    await waitForText(page, 'Is Steel Tumbler classified under HSN/SAC code 7323?');
    await photograph(page, 'books-hsn-review');
    await page.getByRole('button', { name: 'Yes, apply code' }).click();
    await waitForText(page, 'HSN/SAC code saved for this item.');
    await waitForText(page, '0 missing HSN/SAC');

    // E-invoice and e-way for a B2B tax invoice worth ₹59,000.
    const pushed = await shopFetch<unknown>(page, '/api/v1/sync/push', {
      method: 'POST',
      body: {
        items: [
          {
            id: 'ctl-e2e-b2b',
            kind: 'sale.create',
            payload: {
              clientId: 'ctl-e2e-b2b',
              invoiceKind: 'TAX',
              paymentMethod: 'CASH',
              totalRupees: 59000,
              gstRupees: 9000,
              customerName: 'Ravi Traders',
              customerGstin: '08AABCR1234M1ZD',
              items: [{ name: 'Steel Tumbler', qty: 1, priceRupees: 59000 }],
            },
          },
        ],
      },
    });
    const bill = /"billNumber":"([^"]+)"/.exec(JSON.stringify(pushed.data))?.[1];
    expect(bill).toBeTruthy();
    await open('setup', 'irp');
    await waitForText(page, 'Sandbox mode. IRN and e-way numbers are for testing print layout and QR codes');
    await page.getByLabel('Bill number').fill(bill as string);
    await page.getByRole('button', { name: 'Find bill' }).click();
    await waitForText(page, `Found bill ${bill}`);
    await page.getByRole('button', { name: 'Generate IRN' }).click();
    await waitForText(page, 'IRN ');
    await waitForText(page, `${bill} · GENERATED · `);
    await page.getByLabel('Vehicle no.').fill('rj14ab1234');
    await page.getByRole('button', { name: 'Generate e-way' }).click();
    await page.getByText(/^E-way \d{12}$/).waitFor({ timeout: 30_000 });
    await photograph(page, 'books-irp');

    // An audit scan over the month.
    await open('accounts', 'audit');
    await page.getByRole('button', { name: 'Run audit scan' }).click();
    await waitForText(page, 'Audit scan completed — ');
    await waitForText(page, 'SALE_BELOW_COST');
    await photograph(page, 'books-audit');

    // Certification: the run, then production refused while still in shadow.
    await open('setup', 'certification');
    await waitForText(page, 'No certification run yet. Run before promoting past shadow mode.');
    await page.getByRole('button', { name: 'Run certification' }).click();
    await waitForText(page, 'Certification run completed.');
    await waitForText(page, 'Ledger integrity');
    const skipped = await shopFetch<unknown>(page, '/api/v1/books/certification', { method: 'POST', body: { action: 'promote', targetStage: 'PRODUCTION' } });
    expect(skipped.status).toBe(409);
    await photograph(page, 'books-certification');
    const status = await shopFetch<{ certification: { status?: string; rolloutStage: string }; accountingFlags: { complianceGuardEnabled: boolean } }>(
      page,
      '/api/v1/books/status',
    );
    expect(status.data.certification.rolloutStage).toBe('SHADOW');
    expect(status.data.accountingFlags.complianceGuardEnabled).toBe(true);

    // Maker-checker at ₹2,500.50.
    await open('setup', 'permissions');
    await page.getByLabel('Threshold (₹)').fill('2500.50');
    await page.getByRole('button', { name: 'Save policy' }).click();
    await waitForText(page, 'Maker-checker policy saved.');
    const policy = await shopFetch<{ makerChecker: { journalThresholdPaise: string } }>(page, '/api/v1/accounting/permissions');
    expect(policy.data.makerChecker.journalThresholdPaise).toBe('250050');
    await photograph(page, 'books-permissions');

    // The autopilot, switched on and run.
    await open('setup', 'gst-autopilot');
    await page.getByLabel('Enable GST autopilot').click();
    await page.getByRole('button', { name: 'Run now' }).click();
    await waitForText(page, 'Autopilot finished for ');
    await photograph(page, 'books-autopilot');
  }, 240_000);
});
