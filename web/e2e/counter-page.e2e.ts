// The counter page in real Chromium against the cloud stand-in, as the demo cashier: a scanned
// line, F9 and the saved banner; both views and the checkout pane photographed at both counter
// window sizes (e2e/output/).
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn } from './harness/cloud';
import { DEMO_CASHIER } from './harness/demo';
import { postJson } from './harness/pageFetch';

const OUTPUT = path.resolve(__dirname, 'output');
const SIZES = [
  { width: 1280, height: 800 },
  { width: 1024, height: 680 },
] as const;
// Kesar Gold Chakki Atta 1 kg (₹62) and Toor Dal 1 kg (₹165) of the demo shop's Main Bazaar.
const ATTA = '8906104500014';
const DAL = '8906104500052';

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
    await page.waitForTimeout(200);
    await page.screenshot({ path: path.join(OUTPUT, `${name}-${size.width}x${size.height}.png`), fullPage: false });
  }
  await page.setViewportSize(SIZES[0]);
}

async function scan(page: Page, code: string): Promise<void> {
  const box = page.getByLabel('Scan or search');
  await box.fill(code);
  await box.press('Enter');
}

const invoicePosts = async () => (await cloud.requests()).filter((r) => r.method === 'POST' && r.path === '/api/v1/shop/tax-invoices');

describe('the counter page', () => {
  it('scans, takes F9 and shows the saved bill; both views and the checkout pane', async () => {
    const { page } = browser;
    await page.setViewportSize(SIZES[0]);
    await page.goto('/login');
    await page.evaluate(() => localStorage.clear());
    const signIn = await postJson(page, '/api/v1/auth/login', { email: DEMO_CASHIER.email, password: DEMO_CASHIER.password });
    expect(signIn.ok && signIn.status).toBe(200);

    await page.goto('/shop/b/_/invoices/new?mode=counter');
    await page.waitForLoadState('networkidle');
    await page.getByRole('heading', { name: 'Counter', exact: true }).waitFor({ timeout: 30_000 });
    await page.getByText('Fast scan billing').waitFor();
    await scan(page, ATTA);
    await scan(page, DAL);
    await scan(page, ATTA);
    await page.getByTestId('cart-line').nth(1).waitFor();
    expect(await page.getByTestId('line-qty').allTextContents()).toEqual(['2', '1']);
    await photograph(page, 'counter-view');

    await page.keyboard.press('F9');
    const banner = page.getByText(/^Bill saved — .+$/);
    await banner.waitFor({ timeout: 30_000 });
    const saved = (await banner.textContent())!.replace('Bill saved — ', '');
    expect(saved).not.toBe('');
    expect(await page.getByTestId('cart-line').count()).toBe(0);
    const savedBill = page.getByRole('region', { name: 'Saved bill' });
    for (const name of ['Next bill', 'WhatsApp', 'Download PDF', 'Return / exchange', 'Open invoice']) {
      await savedBill.getByRole('button', { name, exact: true }).waitFor();
    }
    await photograph(page, 'counter-saved-banner');
    const posts = await invoicePosts();
    expect(posts).toHaveLength(1);
    expect(await page.evaluate(() => localStorage.getItem('tessaron:invoice-billing-view'))).toBe('counter');

    // The full view, a line, and Enter on the empty scan box opens the checkout pane.
    await page.getByRole('button', { name: 'Next bill' }).click();
    await page.getByRole('button', { name: 'Full invoice' }).click();
    await page.getByRole('heading', { name: 'New invoice' }).waitFor();
    await scan(page, DAL);
    await page.getByTestId('cart-line').first().waitFor();
    await photograph(page, 'full-view');
    await page.getByRole('button', { name: 'Preview bill' }).click();
    const previewDialog = page.getByRole('dialog', { name: 'Bill preview' });
    await previewDialog.getByText('Draft bill — same as print layout').waitFor();
    await previewDialog.getByText('Toor Dal').first().waitFor();
    // The draft carries the number the bill will get.
    await previewDialog.getByText(/SS\/\d{2}-\d{2}\/\d+/).first().waitFor({ timeout: 10_000 });
    await photograph(page, 'bill-preview');
    await page.keyboard.press('Escape');
    await previewDialog.waitFor({ state: 'hidden' });
    await page.getByLabel('Scan or search').press('Enter');
    const pane = page.getByRole('dialog', { name: 'Checkout' });
    await pane.waitFor();
    await pane.getByRole('button', { name: /^Save & print · ₹/ }).waitFor();
    await photograph(page, 'checkout-pane');
    await page.keyboard.press('Escape');
    await pane.waitFor({ state: 'hidden' });
    expect(await page.evaluate(() => localStorage.getItem('tessaron:invoice-billing-view'))).toBe('full');
    expect(await invoicePosts()).toHaveLength(1);
  });
});
