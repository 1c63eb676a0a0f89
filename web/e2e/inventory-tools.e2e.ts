// The inventory tools in real Chromium against the cloud stand-in, as the demo owner: five
// pasted rows (a blank name, a quoted comma) import four; 1,001 rows are refused with nothing
// created; the two "Rice" rows merge into the first with its stock. Photographed at both sizes.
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

async function stockNames(page: Page): Promise<string[]> {
  const answer = await pageFetch(page, '/api/v1/shop/inventory', { method: 'GET', headers: SHOP_HEADERS });
  if (!answer.ok) throw new Error(answer.error);
  const data = (answer.json as { data: unknown }).data;
  const rows = (Array.isArray(data) ? data : (data as { items: unknown[] }).items) as { name: string }[];
  return rows.map((r) => r.name);
}

describe('the inventory tools', () => {
  it('imports pasted rows, refuses an oversized file and merges duplicates', async () => {
    const { page } = browser;
    await page.setViewportSize(SIZES[0]);
    await page.goto('/login');
    await page.evaluate(() => localStorage.clear());
    const signIn = await postJson(page, '/api/v1/auth/login', { email: DEMO_OWNER.email, password: DEMO_OWNER.password });
    expect(signIn.ok && signIn.status).toBe(200);

    await page.goto('/shop/b/_/inventory');
    await page.getByTestId('product-row').first().waitFor({ timeout: 30_000 });
    await photograph(page, 'inventory-page-tools');
    await page.getByRole('button', { name: 'More options' }).click();
    await page.getByRole('menuitem', { name: 'Import & tools' }).click();
    const box = page.getByRole('textbox', { name: 'CSV text' });
    await box.fill('name,qty,sell price\nRice,2,60\n ,4,10\n"Tea, Gold",3,120\nRice,5,60\nJaggery,6,80\n');
    await photograph(page, 'inventory-tools-upload');
    await page.getByRole('button', { name: 'Import products' }).click();
    await page.getByText('Imported 4 product(s). 1 row(s) failed.').waitFor({ timeout: 20_000 });
    await photograph(page, 'inventory-tools-imported');
    const afterImport = await stockNames(page);
    expect(afterImport.filter((n) => n === 'Rice')).toHaveLength(2);
    expect(afterImport).toContain('Tea, Gold');

    const big = `name\n${Array.from({ length: 1001 }, (_, i) => `Bulk item ${i}`).join('\n')}\n`;
    await box.fill(big);
    await page.getByRole('button', { name: 'Import products' }).click();
    await page.getByText('You can import up to 1000 rows at a time. Split your file.').waitFor({ timeout: 20_000 });
    expect((await stockNames(page)).some((n) => n.startsWith('Bulk item'))).toBe(false);

    await page.getByRole('tab', { name: 'Merge' }).click();
    await page.getByLabel('Duplicate group').selectOption({ label: 'Rice (2 rows)' });
    const keep = page.getByLabel('Keep this row');
    const first = await keep.locator('option').filter({ hasText: 'qty 2' }).getAttribute('value');
    await keep.selectOption(first!);
    await photograph(page, 'inventory-tools-merge');
    page.once('dialog', (dialog) => void dialog.accept());
    await page.getByRole('button', { name: 'Hard merge duplicates' }).click();
    await page.getByText('Merged 1 duplicate(s). Combined 5 extra units into stock.').waitFor({ timeout: 20_000 });
    await photograph(page, 'inventory-tools-merged');
    expect((await stockNames(page)).filter((n) => n === 'Rice')).toHaveLength(1);
  });

  it('downloads the bulk-update sheet, and saves a cost-code chart and applies it', async () => {
    const { page } = browser;
    await page.getByRole('tab', { name: 'Bulk update' }).click();
    const download = page.waitForEvent('download');
    await page.getByRole('button', { name: 'Download current inventory CSV' }).click();
    expect((await download).suggestedFilename()).toBe('inventory-bulk-update.csv');
    await page.getByText(/^Downloaded CSV for \d+ item\(s\)\. Edit and paste back below\.$/).waitFor({ timeout: 20_000 });
    await photograph(page, 'inventory-tools-bulk-update');

    await page.getByRole('tab', { name: 'Cost codes' }).click();
    await page.getByText('No chart saved yet — codes will auto-generate until you add tiers.').waitFor();
    await page.getByRole('button', { name: 'Load suggested' }).click();
    expect(await page.getByTestId('cost-chart-row').count()).toBe(13);
    await page.getByRole('button', { name: 'Save chart' }).click();
    await page.getByText('Saved 13 cost code tier(s).').waitFor({ timeout: 20_000 });
    await page.getByText('Your code list').waitFor();
    await page.getByRole('button', { name: 'Apply codes to inventory' }).click();
    await page.getByText(/^Updated cost codes on \d+ item\(s\)\.$/).waitFor({ timeout: 20_000 });
    await photograph(page, 'inventory-tools-cost-codes');
    const org = await pageFetch(page, '/api/v1/organizations', { headers: SHOP_HEADERS });
    const tiers = ((org.ok ? org.json : null) as { data?: { settings?: { shop?: { costCodeTiers?: Record<string, number> } } } }).data?.settings?.shop?.costCodeTiers;
    expect(Object.keys(tiers ?? {})).toHaveLength(13);
  });
});
