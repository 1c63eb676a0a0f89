// Cashier mode, the retail unlock and the pages beside the counter in real Chromium against the
// cloud stand-in: the cashier's home and guard, the owner's preview, "Developer Mode" with its
// 8-hour limit, the drawer count at half past midnight in India, and the barcode look-up.
// Photographed at both window sizes (e2e/output/).
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn } from './harness/cloud';
import { DEMO_CASHIER, DEMO_OWNER, DEMO_SHOP, DEMO_UNLOCK_CODE } from './harness/demo';

// Priya's staff record in the demo shop.
const DEMO_CASHIER_STAFF_ID = 'd67799ca-a88c-4009-983e-03f529f7c4df';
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
});

afterAll(async () => {
  await browser?.close();
  await cloud?.stop();
});

async function photograph(page: Page, name: string): Promise<void> {
  for (const size of SIZES) {
    await page.setViewportSize(size);
    await page.waitForTimeout(250);
    await page.screenshot({ path: path.join(OUTPUT, `${name}-${size.width}x${size.height}.png`), fullPage: false });
  }
  await page.setViewportSize(SIZES[0]);
}

async function signIn(page: Page, who: { email: string; password: string }): Promise<void> {
  await page.goto('/login');
  await page.evaluate(() => {
    localStorage.clear();
    sessionStorage.clear();
  });
  const answer = await postJson(page, '/api/v1/auth/login', { email: who.email, password: who.password });
  expect(answer.ok && answer.status).toBe(200);
}

async function shopFetch(page: Page, urlPath: string, init: { method?: string; body?: unknown } = {}) {
  const answer = await pageFetch(page, urlPath, {
    method: init.method ?? 'GET',
    headers: SHOP_HEADERS,
    body: init.body === undefined ? undefined : JSON.stringify(init.body),
  });
  if (!answer.ok) throw new Error(answer.error);
  return answer as { status: number; json: { data: Record<string, unknown> } };
}

async function seedRecords(body: Record<string, unknown>): Promise<void> {
  const written = await cloud.request('POST', '/_test/shop/records', { orgId: DEMO_SHOP.id, ...body });
  expect(written.status).toBe(201);
}

async function openPalette(page: Page, text: string): Promise<void> {
  await page.getByRole('button', { name: /Search…/ }).click();
  await page.getByPlaceholder('Search or jump to…').fill(text);
}

describe('cashier mode', () => {
  it("greets the cashier with her tools, keeps her out of the owner's pages, and shows the owner's preview", async () => {
    const { page } = browser;
    await page.setViewportSize(SIZES[0]);
    await signIn(page, DEMO_CASHIER);
    await page.goto('/cashier');
    await page.getByRole('heading', { name: 'Hello, Priya' }).waitFor({ timeout: 30_000 });
    await page.getByText('Staff: Priya Verma').waitFor();
    const tiles = await page.getByRole('list', { name: 'Cashier tools' }).getByRole('button').allInnerTexts();
    expect(tiles.map((text) => text.split('\n')[0])).toEqual([
      'Scan',
      'Printers',
      'Returns',
      'My sales',
      'My bills',
      'My scan',
      'My attendance',
      'Storage & Sync',
      'Profile',
    ]);
    await photograph(page, 'cashier-home');

    await page.goto('/shop/b/main/reports');
    await page.waitForURL((url) => !url.pathname.includes('/reports'), { timeout: 30_000 });

    await signIn(page, DEMO_OWNER);
    await page.evaluate(() => localStorage.setItem('ts-cashier-preview', '1'));
    await page.goto('/cashier');
    await page.getByRole('heading', { name: /^Hello, / }).waitFor({ timeout: 30_000 });
    await page.getByText('Owner cashier mode — counter tools only.').waitFor();
    const sidebar = await page.locator('aside').first().innerText();
    for (const label of ['Invoice', 'Scan', 'Printers', 'Returns', 'My sales', 'My bills', 'Inventory', 'Storage & Sync', 'Profile']) {
      expect(sidebar).toContain(label);
    }
    expect(await page.getByText('View stock (read-only)').count()).toBe(1);
    await photograph(page, 'cashier-owner-preview');
    await page.evaluate(() => localStorage.removeItem('ts-cashier-preview'));
  });
});

describe('the retail unlock', () => {
  it('opens retail bills with the demo code for eight hours, and is not offered without the flag', async () => {
    const { page } = browser;
    await signIn(page, DEMO_OWNER);
    const start = Date.now();
    await page.clock.setFixedTime(start);
    await page.goto('/shop/b/main/invoices');
    await page.getByRole('button', { name: /Search…/ }).waitFor({ timeout: 30_000 });

    await openPalette(page, 'developer tools');
    await page.getByRole('option', { name: 'DEV Mode' }).or(page.getByText('DEV Mode', { exact: true })).first().click();
    await page.getByRole('heading', { name: 'Developer Mode' }).waitFor();
    await page.getByLabel('Enter unlock code').fill('wrong code');
    await page.getByRole('button', { name: 'Unlock' }).click();
    await page.getByText('Incorrect unlock code.').waitFor();
    await photograph(page, 'dev-mode-dialog');
    await page.getByLabel('Enter unlock code').fill(DEMO_UNLOCK_CODE.toLowerCase());
    await page.getByRole('button', { name: 'Unlock' }).click();
    await page.getByRole('heading', { name: 'Developer Mode' }).waitFor({ state: 'detached' });
    await page.getByTitle('Exit DEV Mode').waitFor();

    const retail = await shopFetch(page, '/api/v1/shop/retail-invoices');
    expect(retail.status).toBe(200);
    await page.getByTitle('Exit DEV Mode').waitFor();

    // Eight hours later the unlock has run out: the badge goes and retail bills are hidden.
    await page.clock.setFixedTime(start + 8 * 3_600_000 + 60_000);
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await page.getByTitle('Exit DEV Mode').waitFor({ state: 'detached', timeout: 10_000 });

    await seedRecords({ shopSettings: { retailDevModeOffered: false } });
    await page.reload();
    await page.getByRole('button', { name: /Search…/ }).waitFor({ timeout: 30_000 });
    await openPalette(page, 'Dev');
    await page.waitForTimeout(600);
    expect(await page.getByText('DEV Mode', { exact: true }).count()).toBe(0);
    await page.keyboard.press('Escape');
    await seedRecords({ shopSettings: { retailDevModeOffered: true } });
  });
});

describe('cash count', () => {
  it('counts the drawer on the India day at half past midnight', async () => {
    const { page } = browser;
    await signIn(page, DEMO_OWNER);
    // 15 March 2025, 00:30 in India: still 14 March in UTC.
    const at = Date.parse('2025-03-14T19:00:00.000Z');
    await seedRecords({
      records: {
        sales: [
          {
            id: 'e2e-cash-sale-1',
            branchId: DEMO_SHOP.mainBranchId,
            createdAt: '2025-03-14T19:05:00.000Z',
            totalRupees: 700,
            paymentMethod: 'CASH',
            invoiceKind: 'TAX',
            billNumber: 'E2E/0001',
            items: [{ name: 'Rice', qty: 1, priceRupees: 700 }],
          },
        ],
      },
    });
    await page.clock.setFixedTime(at);
    await page.goto('/shop/b/main/cash-count');
    await page.getByRole('heading', { name: 'Cash denomination count' }).waitFor({ timeout: 30_000 });
    expect(await page.getByLabel('Date').inputValue()).toBe('2025-03-15');
    await page.getByText('₹700').first().waitFor({ timeout: 15_000 });
    await page.getByLabel('Opening float (₹)').fill('1000');
    await page.getByLabel('₹500').fill('3');
    await page.getByLabel('₹100').fill('2');
    await page.getByLabel('Coins').fill('37');
    expect(await page.getByTestId('counted-total').innerText()).toBe('₹1,737');
    expect(await page.getByTestId('expected-total').innerText()).toBe('₹1,700');
    expect(await page.getByTestId('variance').innerText()).toBe('+₹37');
    await page.getByRole('button', { name: 'Save count' }).click();
    await page.getByTestId('recent-counts').getByText('Δ +₹37').waitFor({ timeout: 15_000 });
    await photograph(page, 'cash-count');
  });
});

describe('scan page', () => {
  it('opens a bill from its printed barcode and starts a bill with an item that has no price', async () => {
    const { page } = browser;
    await signIn(page, DEMO_OWNER);
    await page.clock.setFixedTime(Date.now());
    const saved = await shopFetch(page, '/api/v1/shop/tax-invoices', {
      method: 'POST',
      body: { clientId: 'e2e-scan-bill', paymentMethod: 'CASH', totalRupees: 40, gstRupees: 0, items: [{ name: 'Soap', qty: 1, priceRupees: 40 }] },
    });
    expect(saved.status).toBe(201);
    const billNumber = String((saved.json.data as { billNumber?: string }).billNumber ?? '');
    const digits = billNumber.replace(/\D/g, '').slice(-10).padStart(10, '0');
    await seedRecords({
      records: {
        inventory: [
          { id: 'e2e-loose-sugar', branchId: DEMO_SHOP.mainBranchId, name: 'Loose Sugar', barcode: 'E2E-NOPRICE-1', quantity: 12, unit: 'kg' },
        ],
      },
    });

    await page.goto('/shop/b/main/scan');
    await page.getByPlaceholder('Scan or type barcode…').waitFor({ timeout: 30_000 });
    await page.getByText('Bill barcodes').waitFor();
    await page.getByPlaceholder('Scan or type barcode…').fill('E2E-NOPRICE-1');
    await page.keyboard.press('Enter');
    await page.getByTestId('scanned-item').getByText('Loose Sugar').waitFor({ timeout: 15_000 });
    await page.getByTestId('scanned-item').getByText('—').first().waitFor();
    await photograph(page, 'scan-item');
    await page.getByRole('button', { name: 'Add to new bill' }).click();
    await page.getByText('Added from scan: Loose Sugar').waitFor({ timeout: 30_000 });

    await page.goto('/shop/b/main/scan');
    await page.getByPlaceholder('Scan or type barcode…').waitFor({ timeout: 30_000 });
    await page.getByText('Bill barcodes').waitFor();
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    // A keyboard-wedge scanner types fast and ends with Enter.
    await page.keyboard.type(`10${digits}`, { delay: 5 });
    await page.keyboard.press('Enter');
    await page.getByTestId('bill-preview').waitFor({ timeout: 30_000 }).catch(async (error: unknown) => {
      await page.screenshot({ path: path.join(OUTPUT, 'debug-scan-bill.png') });
      throw new Error(`${String(error)} at ${page.url()} (barcode 10${digits}, bill ${billNumber})`);
    });
    expect(page.url()).toContain('e2e-scan-bill');
  });
});

describe('my sales and invoice settings', () => {
  it("shows the cashier her sales and only the billing setup; the owner's numbering is stored and never moves back", async () => {
    const { page } = browser;
    await page.clock.setFixedTime(Date.now());
    await signIn(page, DEMO_CASHIER);
    await page.goto('/shop/b/main/my-sales');
    await page.getByRole('heading', { name: 'My sales' }).waitFor({ timeout: 30_000 });
    await page.getByText(/^You can view the last 31 days/).waitFor();
    await page.getByText('Commission').first().waitFor();
    // Below the tiles, the shop's staff sales view for her alone: bills and items.
    await page.getByRole('tab', { name: 'Bills' }).waitFor();
    await page.getByRole('tab', { name: 'Items' }).waitFor();
    await page.getByTestId('staff-sales-caption').waitFor();
    await photograph(page, 'my-sales');

    await page.goto('/shop/b/main/invoices/settings');
    await page.getByRole('heading', { name: 'Billing setup' }).waitFor({ timeout: 30_000 });
    const tabs = await page.getByRole('tab').allInnerTexts();
    expect([...tabs].sort()).toEqual(['Card machine', 'Printing', 'UPI ID']);
    await page.getByRole('button', { name: 'Save printers' }).click();
    await page.getByText('Printer settings saved on this device').first().waitFor();
    await photograph(page, 'billing-setup');

    await signIn(page, DEMO_OWNER);
    await page.goto('/shop/b/main/invoices/settings');
    await page.getByRole('heading', { name: 'Tax invoice settings' }).waitFor({ timeout: 30_000 });
    await page.getByRole('tab', { name: 'Bill numbering' }).click();
    await page.getByLabel('Continuous series').check();
    await page.getByLabel('Never').check();
    await cloud.clearRequests();
    await page.getByRole('button', { name: 'Save settings' }).click();
    await page.getByText('Tax invoice settings saved').first().waitFor({ timeout: 15_000 });
    const log = await cloud.requests();
    const patch = log.find((entry) => entry.method === 'PATCH' && entry.path === '/api/v1/shop/tax-invoices/settings');
    expect(patch).toBeDefined();
    expect(JSON.parse(patch!.body)).toMatchObject({ billNumberScheme: 'continuous', continuousReset: 'never' });
    await photograph(page, 'invoice-settings-numbering');

    await page.getByLabel('Set next number (tax series)').fill('1');
    await page.getByRole('button', { name: 'Set', exact: true }).click();
    await page.getByText(/below one already used/).first().waitFor({ timeout: 15_000 });
  });

  it('lets the head of Main Bazaar move the retail series from the billing setup, and leaves the tax series to the owner', async () => {
    const { page } = browser;
    const branch = `/api/v1/shop/branches/${DEMO_SHOP.mainBranchId}`;
    await signIn(page, DEMO_OWNER);
    expect((await shopFetch(page, branch, { method: 'PATCH', body: { headStaffId: DEMO_CASHIER_STAFF_ID } })).status).toBe(200);
    try {
      await signIn(page, DEMO_CASHIER);
      await page.goto('/shop/b/main/invoices/settings');
      await page.getByRole('heading', { name: 'Billing setup' }).waitFor({ timeout: 30_000 });
      await page.getByRole('tab', { name: 'Bill numbering' }).click();
      await page.getByText('Tax bill numbering can only be changed by the owner.').waitFor();

      // The retail series opens with the unlock, in this page's memory: no reload from here on.
      await openPalette(page, 'developer tools');
      await page.getByRole('option', { name: 'DEV Mode' }).or(page.getByText('DEV Mode', { exact: true })).first().click();
      await page.getByLabel('Enter unlock code').fill(DEMO_UNLOCK_CODE);
      await page.getByRole('button', { name: 'Unlock' }).click();
      await page.getByRole('heading', { name: 'Developer Mode' }).waitFor({ state: 'detached' });
      await page.getByRole('link', { name: 'Retail Invoice' }).click();
      await page.waitForURL(/\/invoices\/settings\/retail\/?$/, { timeout: 30_000 });
      await page.getByRole('tab', { name: 'Bill numbering' }).click();
      await page.getByText('Bill numbering · Retail').waitFor({ timeout: 30_000 });
      await cloud.clearRequests();
      await page.getByLabel('Set next number (retail series)').fill('9000');
      await page.getByRole('button', { name: 'Set', exact: true }).click();
      await page.getByText('Next retail number set to 9000').waitFor({ timeout: 15_000 });
      const log = await cloud.requests();
      expect(log.find((entry) => entry.method === 'POST' && entry.path === '/api/v1/shop/retail-invoices/counter')?.status).toBe(200);
      await photograph(page, 'billing-setup-head-retail-numbering');
    } finally {
      await signIn(page, DEMO_OWNER);
      await shopFetch(page, branch, { method: 'PATCH', body: { headStaffId: null } });
    }
  });
});
