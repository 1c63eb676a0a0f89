// Purchases in real Chromium against the cloud stand-in, as the owner: the supplier list and a
// supplier's ledger, a tax-inclusive bill from an inter-state supplier with a stocked item and a
// new product posted through the confirmation, its voucher, and its cancel giving stock and
// cost back exactly. Photographed at both window sizes (e2e/output/).
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn } from './harness/cloud';
import { DEMO_OWNER, DEMO_SHOP } from './harness/demo';
import { pageFetch, postJson } from './harness/pageFetch';

const OUTPUT = path.resolve(__dirname, 'output');
const SIZES = [
  { width: 1280, height: 800 },
  { width: 1024, height: 680 },
] as const;
const SUGAR = 'demo-item-04-loose-sugar';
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

async function shopFetch(page: Page, urlPath: string) {
  const answer = await pageFetch(page, urlPath, { method: 'GET', headers: SHOP_HEADERS });
  if (!answer.ok) throw new Error(answer.error);
  return answer.json as { data: unknown };
}

interface StockRow {
  id: string;
  name: string;
  quantity: number;
  costPaise: string;
}

async function stock(page: Page): Promise<StockRow[]> {
  return (await shopFetch(page, '/api/v1/shop/inventory')).data as StockRow[];
}

async function waitFor(page: Page, text: string, name: string): Promise<void> {
  await page.getByText(text).first().waitFor({ timeout: 30_000 }).catch(async (error: unknown) => {
    await page.screenshot({ path: path.join(OUTPUT, `debug-${name}.png`) });
    throw new Error(`${String(error)} at ${page.url()}: ${(await page.textContent('main'))?.slice(0, 500)}`);
  });
}

describe('purchases', () => {
  it('keeps suppliers, posts a bill with a new product and cancels it to the last paisa', async () => {
    const { page } = browser;
    await page.setViewportSize(SIZES[0]);
    await page.goto('/login');
    await page.evaluate(() => localStorage.clear());
    const signIn = await postJson(page, '/api/v1/auth/login', { email: DEMO_OWNER.email, password: DEMO_OWNER.password });
    expect(signIn.ok && signIn.status).toBe(200);
    page.on('dialog', (dialog) => void dialog.accept());

    await page.goto('/shop/b/_/purchases');
    await waitFor(page, 'GT/1187', 'purchase-list');
    await photograph(page, 'purchases-list');

    await page.goto('/shop/b/_/purchases/suppliers');
    await waitFor(page, 'Suppliers (3)', 'suppliers');
    await page.getByPlaceholder('Filter by name, phone, GSTIN, email…').fill('27AAGCM');
    expect(await page.getByText('Gupta Traders').count()).toBe(0);
    await page.getByPlaceholder('Filter by name, phone, GSTIN, email…').fill('');
    await photograph(page, 'suppliers-list');
    await page.getByRole('link', { name: /Gupta Traders/ }).click();
    await waitFor(page, 'General Ledger', 'supplier-ledger');
    await page.getByText('Supplier debit note').first().waitFor();
    await photograph(page, 'supplier-ledger');

    const before = (await stock(page)).find((row) => row.id === SUGAR)!;
    await page.goto('/shop/b/_/purchases/new');
    await waitFor(page, 'Supplier & bill', 'purchase-form');
    await page.getByLabel('Supplier', { exact: true }).selectOption({ label: 'Mehta Foods' });
    await page.getByLabel('Supplier bill / invoice no.').fill('MF-2290');
    await page.getByLabel('Line rates are tax-inclusive (GST extracted from cost)').check();
    await page.getByLabel('Pick from stock').fill('Loose Sugar');
    await page.getByRole('button', { name: /Loose Sugar/ }).first().click();
    await page.getByLabel('Qty').fill('10');
    await page.getByLabel('Cost ₹').fill('118');
    await page.getByLabel('GST % (line)').fill('18');
    await page.getByRole('button', { name: 'Add line' }).click();
    await page.getByLabel('New product name').fill('Kaju 250g');
    await page.getByLabel('Qty').fill('2');
    await page.getByLabel('Cost ₹').fill('295');
    await page.getByLabel('GST % (line)').fill('18');
    await page.getByRole('button', { name: 'Add line' }).click();
    await page.getByRole('button', { name: 'Use line GST' }).click();
    expect(await page.getByLabel('Total GST ₹').inputValue()).toBe('270.00');
    expect(await page.getByTestId('purchase-grand-total').textContent()).toContain('1,770');
    await photograph(page, 'purchase-form');

    await page.getByRole('button', { name: 'Post to ledger' }).click();
    await waitFor(page, 'Post purchase to ledger', 'post-dialog');
    await page.getByText('Inter-state (IGST)').first().waitFor();
    const dialog = page.getByRole('dialog');
    expect(await dialog.getByRole('button', { name: 'Post to ledger' }).isDisabled()).toBe(true);
    await dialog.getByLabel('I confirm these new products should be added to stock').check();
    await dialog.getByText(/I have reviewed supplier/).click();
    await photograph(page, 'purchase-post-confirm');
    await dialog.getByRole('button', { name: 'Post to ledger' }).dblclick();
    await waitFor(page, 'MF-2290', 'after-post');

    const posts = (await cloud.requests()).filter((r) => r.method === 'POST' && r.path === '/api/v1/shop/purchases');
    expect(posts).toHaveLength(1);
    const afterPost = await stock(page);
    expect(afterPost.find((row) => row.id === SUGAR)!.quantity).toBe(before.quantity + 10);
    expect(afterPost.some((row) => row.name === 'Kaju 250g' && row.quantity === 2)).toBe(true);

    await page.getByRole('row').filter({ hasText: 'MF-2290' }).getByRole('link').first().click();
    await waitFor(page, 'Purchase invoice', 'voucher');
    await page.getByText('Inter-state (IGST)').first().waitFor();
    expect(await page.textContent('main')).toContain('Kaju 250g');
    await photograph(page, 'purchase-voucher');

    await page.getByRole('button', { name: 'Cancel purchase' }).click();
    await waitFor(page, 'Purchase history and stock receiving', 'after-cancel');
    const afterCancel = (await stock(page)).find((row) => row.id === SUGAR)!;
    expect(afterCancel.quantity).toBe(before.quantity);
    expect(afterCancel.costPaise).toBe(before.costPaise);
  });
});
