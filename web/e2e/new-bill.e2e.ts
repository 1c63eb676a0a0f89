// A cashier's new bill in real Chromium against the cloud stand-in: a line, cash received, Save,
// the saved banner and a fresh bill. Photographed at both counter window sizes (e2e/output/).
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
    await page.waitForTimeout(150);
    await page.screenshot({ path: path.join(OUTPUT, `${name}-${size.width}x${size.height}.png`), fullPage: false });
  }
  await page.setViewportSize(SIZES[0]);
}

describe('a new bill at the counter', () => {
  it('is paid in cash, saved once and replaced by a fresh bill', async () => {
    const { page } = browser;
    await page.setViewportSize(SIZES[0]);
    await page.goto('/login');
    await page.evaluate(() => localStorage.clear());
    const signIn = await postJson(page, '/api/v1/auth/login', { email: DEMO_CASHIER.email, password: DEMO_CASHIER.password });
    expect(signIn.ok && signIn.status).toBe(200);
    await page.goto('/shop/b/_/invoices/new?mode=full');
    await page.waitForLoadState('networkidle');
    await page.getByRole('button', { name: 'Checkout', exact: true }).waitFor({ timeout: 30_000 });

    await page.getByLabel('Item name').fill('Soap');
    await page.getByLabel('Rate').fill('118');
    await page.getByRole('button', { name: 'Add', exact: true }).click();
    await page.getByRole('button', { name: 'Checkout', exact: true }).click();
    await page.getByRole('button', { name: 'Cash', exact: true }).click();
    await page.getByRole('switch', { name: 'Quick cash' }).click();
    await page.getByLabel('Cash received (₹)').fill('200');
    await photograph(page, 'new-bill-cash');

    await page.getByRole('button', { name: 'Save only · F8' }).click();
    await page.getByText(/^Bill saved — .+$/).waitFor({ timeout: 30_000 });
    await photograph(page, 'new-bill-saved');
    expect(await page.getByTestId('cart-line').count()).toBe(0);

    const posts = (await cloud.requests()).filter((r) => r.method === 'POST' && r.path === '/api/v1/shop/tax-invoices');
    expect(posts).toHaveLength(1);
    expect(posts[0]!.headers['idempotency-key']).toBeTruthy();
  });
});
