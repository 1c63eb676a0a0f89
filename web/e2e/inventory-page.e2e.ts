// The inventory page itself in real Chromium against the cloud stand-in. As the demo owner:
// "More options" holds the stock report, "Add category" and the tools; a category of the
// shop's own is added once (the same name again is refused) and its sentence stays in a strip
// until dismissed; the stock insights stand beside the list; the Barcodes tab switches labels
// to "MRP" and cost-code barcodes, which the cloud then holds. As the demo cashier, allowed to
// look at stock: the banner and the list without an action. Then the stock report (its figures
// against the cloud's list, the search and the print layout), a transfer of rice from Main Bazaar
// to Station Road that the cloud then holds, and the lots page. Photographed at both sizes.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn } from './harness/cloud';
import { DEMO_CASHIER, DEMO_OWNER, DEMO_SHOP } from './harness/demo';
import { pageFetch } from './harness/pageFetch';
import { WINDOW_SIZES, photograph, signInAs } from './harness/photos';

const SHOP_HEADERS = { 'Content-Type': 'application/json', 'X-Organization-Id': DEMO_SHOP.id, 'X-Branch-Id': DEMO_SHOP.mainBranchId };

let cloud: CloudStandIn;
let browser: BrowserSession;

beforeAll(async () => {
  cloud = await CloudStandIn.start();
  browser = await openBrowser(cloud);
});

afterAll(async () => {
  await browser?.close();
  await cloud?.stop();
});

async function shopFetch(page: Page, urlPath: string, init: { method?: string; body?: unknown; branchId?: string } = {}) {
  const answer = await pageFetch(page, urlPath, {
    method: init.method ?? 'GET',
    headers: { ...SHOP_HEADERS, ...(init.branchId ? { 'X-Branch-Id': init.branchId } : {}) },
    ...(init.body === undefined ? {} : { body: JSON.stringify(init.body) }),
  });
  if (!answer.ok) throw new Error(answer.error);
  return answer as { status: number; json: { data?: unknown } };
}

async function openMenuItem(page: Page, name: string): Promise<void> {
  await page.getByRole('button', { name: 'More options' }).click();
  await page.getByRole('menuitem', { name }).click();
}

describe('the inventory page', () => {
  it('as the owner: more options, a category of its own, the insights and the label switches', async () => {
    const { page } = browser;
    await page.setViewportSize(WINDOW_SIZES[0]);
    await signInAs(page, DEMO_OWNER);
    await page.goto('/shop/b/_/inventory');
    await page.getByTestId('product-row').first().waitFor({ timeout: 30_000 });
    await page.getByTestId('inventory-insights').getByText('Stock snapshot').waitFor({ timeout: 20_000 });
    await page.getByText('Manage products, stock levels, and barcodes in one place.').waitFor();
    await photograph(page, 'inventory-page-owner');

    await page.getByRole('button', { name: 'More options' }).click();
    expect(await page.getByRole('menuitem').allTextContents()).toEqual(['Stock report', 'Add category', 'Import & tools']);
    await photograph(page, 'inventory-page-more-options');
    await page.getByRole('menuitem', { name: 'Add category' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByLabel('Category name').fill('  Dry Fruits & Nuts ');
    await photograph(page, 'inventory-page-add-category');
    await dialog.getByRole('button', { name: 'Add category' }).click();
    const strip = page.getByRole('status').filter({ hasText: 'Category "Dry Fruits & Nuts" added' });
    await strip.waitFor({ timeout: 20_000 });
    await photograph(page, 'inventory-page-category-added');
    const listed = (await shopFetch(page, '/api/v1/shop/categories')).json.data as { categories: { label: string; isCustom?: boolean }[] };
    expect(listed.categories.filter((c) => c.isCustom).map((c) => c.label)).toEqual(['Dry Fruits & Nuts']);
    await strip.getByRole('button', { name: 'Dismiss' }).click();
    await strip.waitFor({ state: 'detached' });

    // The same name again, in other letters, reaches the cloud only to be refused there.
    await openMenuItem(page, 'Add category');
    await dialog.getByLabel('Category name').fill('dry fruits & nuts');
    await dialog.getByRole('button', { name: 'Add category' }).click();
    await dialog.getByRole('alert').filter({ hasText: 'A category named "dry fruits & nuts" already exists' }).waitFor({ timeout: 20_000 });
    await photograph(page, 'inventory-page-category-refused');
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    const refusedDirect = await shopFetch(page, '/api/v1/shop/categories', { method: 'POST', body: { label: 'DRY FRUITS & NUTS' } });
    expect(refusedDirect.status).toBe(409);

    // Labels say "MRP" and carry the cost code from now on, for the whole shop.
    await openMenuItem(page, 'Import & tools');
    await page.getByRole('tab', { name: 'Barcodes' }).click();
    await page.getByRole('radio', { name: 'MRP' }).check();
    await page.getByRole('button', { name: 'Save label preference' }).click();
    await page.getByText('Saved — receipts and barcode labels will show MRP.').waitFor({ timeout: 20_000 });
    await page.getByRole('switch', { name: 'Embed cost code on printed barcodes' }).click();
    await page.getByText('Cost codes will be embedded when you print barcode labels.').waitFor({ timeout: 20_000 });
    await photograph(page, 'inventory-tools-barcodes');
    const org = (await shopFetch(page, '/api/v1/organizations')).json.data as { settings?: { shop?: Record<string, unknown> } };
    expect(org.settings?.shop).toMatchObject({ productPriceLabelMode: 'mrp', showCostCodeOnLabel: true });
  });

  it('as the owner: the stock report, a transfer between branches and the lots page', async () => {
    const { page } = browser;
    await page.setViewportSize(WINDOW_SIZES[0]);
    await page.goto('/shop/b/_/inventory');
    await page.getByTestId('product-row').first().waitFor({ timeout: 30_000 });
    await openMenuItem(page, 'Stock report');
    await page.getByText('Live KPIs, stock health chart, and searchable table — print when you need a hard copy.').waitFor({ timeout: 30_000 });
    await page.getByTestId('stock-report-row').first().waitFor({ timeout: 30_000 });
    const stock = (await shopFetch(page, '/api/v1/shop/inventory')).json.data as { quantity: number; reorderLevel?: number }[];
    const limited = stock.filter((row) => row.quantity < 9999);
    const low = limited.filter((row) => row.quantity <= (row.reorderLevel ?? 0)).length;
    const kpi = async (label: string) => (await page.getByTestId(`kpi-${label}`).textContent())?.trim();
    expect(await kpi('SKUs')).toBe(String(stock.length));
    expect(await kpi('Total units')).toBe(limited.reduce((sum, row) => sum + row.quantity, 0).toLocaleString('en-IN'));
    expect(await kpi('Low stock')).toBe(String(low));
    expect(await page.getByTestId('stock-report-row').count()).toBe(stock.length);
    await page.getByText(`${stock.length} line(s) · Use A4 paper, turn off headers/footers in print settings.`).waitFor();
    await page.locator('.recharts-bar-rectangle').first().waitFor({ timeout: 10_000 });
    await photograph(page, 'stock-report');
    await page.getByPlaceholder('Search product, size, or barcode…').fill('rice');
    await page.getByText('1 line(s) · Use A4 paper, turn off headers/footers in print settings.').waitFor();
    expect(await page.getByTestId('stock-report-row').first().textContent()).toContain('Basmati Rice');
    await photograph(page, 'stock-report-search');
    expect(await page.locator('main').getByRole('link', { name: 'Inventory', exact: true }).getAttribute('href')).toMatch(/^\/shop\/b\/[^/]+\/inventory\/?$/);
    // The print layout: no navigation, no search, the heading with the time it was printed.
    await page.getByPlaceholder('Search product, size, or barcode…').fill('');
    await page.emulateMedia({ media: 'print' });
    expect(await page.getByRole('navigation').or(page.getByLabel('Main navigation')).first().isVisible()).toBe(false);
    expect(await page.getByPlaceholder('Search product, size, or barcode…').isVisible()).toBe(false);
    expect(await page.getByTestId('stock-report-print-heading').textContent()).toMatch(/^Stock reportPrinted \d/);
    await photograph(page, 'stock-report-print');
    await page.emulateMedia({ media: 'screen' });

    // Five of Main Bazaar's rice to Station Road.
    const riceAt = async (branchId: string) =>
      ((await shopFetch(page, '/api/v1/shop/inventory', { branchId })).json.data as { barcode: string | null; quantity: number }[]).find(
        (row) => row.barcode === '8906104500069',
      )?.quantity;
    const [mainBefore, stationBefore] = [await riceAt(DEMO_SHOP.mainBranchId), await riceAt(DEMO_SHOP.stationBranchId)];
    await page.goto('/shop/b/_/inventory/transfer');
    await page.getByText('Move inventory between branches').waitFor({ timeout: 30_000 });
    await page.getByLabel('Item').locator('option', { hasText: 'Choose source branch first' }).waitFor({ state: 'attached' });
    await page.getByLabel('From branch').locator('option', { hasText: 'Main Bazaar' }).waitFor({ state: 'attached', timeout: 20_000 });
    await photograph(page, 'stock-transfer-empty');
    await page.getByLabel('From branch').selectOption({ label: 'Main Bazaar (main)' });
    expect(await page.getByLabel('To branch').locator('option').allTextContents()).toEqual(['Select branch', 'Station Road (station)']);
    await page.getByLabel('To branch').selectOption({ label: 'Station Road (station)' });
    await page.getByLabel('Item').locator('option[value="demo-item-06-basmati-rice"]').waitFor({ state: 'attached', timeout: 20_000 });
    await page.getByLabel('Item').selectOption('demo-item-06-basmati-rice');
    await page.getByPlaceholder(`Max ${mainBefore}`).fill('5');
    await page.getByLabel('Notes (optional)').fill('Weekend rush at the station');
    await photograph(page, 'stock-transfer-filled');
    await page.getByRole('button', { name: 'Transfer stock' }).click();
    await page.getByTestId('recent-transfer').filter({ hasText: 'Basmati Rice × 5' }).waitFor({ timeout: 20_000 });
    expect(await page.getByTestId('recent-transfer').first().textContent()).toContain('Main Bazaar → Station Road');
    expect(await page.getByLabel('Quantity').inputValue()).toBe('');
    await photograph(page, 'stock-transfer-done');
    expect([await riceAt(DEMO_SHOP.mainBranchId), await riceAt(DEMO_SHOP.stationBranchId)]).toEqual([mainBefore! - 5, stationBefore! + 5]);

    // Too much is refused with the cloud's sentence, in the words the app gives it, and moves nothing.
    await page.getByLabel('Item').selectOption('demo-item-06-basmati-rice');
    await page.getByLabel('Quantity').fill('9000');
    await page.getByRole('button', { name: 'Transfer stock' }).click();
    await page.getByRole('alert').filter({ hasText: 'Not enough stock for Basmati Rice at the source branch.' }).waitFor({ timeout: 20_000 });
    await photograph(page, 'stock-transfer-refused');
    expect(await riceAt(DEMO_SHOP.mainBranchId)).toBe(mainBefore! - 5);

    await page.goto('/shop/b/_/inventory/lots');
    await page.getByText('Lot numbers, expiry, and FEFO billing are planned for a future release. Use the main inventory screen for stock and barcodes today.').waitFor({ timeout: 30_000 });
    await photograph(page, 'inventory-lots');
    await page.getByRole('link', { name: 'Back to inventory' }).click();
    await page.getByTestId('product-row').first().waitFor({ timeout: 30_000 });
  });

  it('as a cashier allowed to look at stock: the banner and the list, nothing to change', async () => {
    const { page } = browser;
    // The owner lets cashiers see the stock (Staff → login access by role).
    const roles = (await shopFetch(page, '/api/v1/staff/login-access-roles')).json.data as { roles: Record<string, Record<string, boolean>> };
    const allowed = await shopFetch(page, '/api/v1/staff/login-access-roles', {
      method: 'PATCH',
      body: { roles: { CASHIER: { ...roles.roles.CASHIER, canViewInventoryReadOnly: true } } },
    });
    expect(allowed.status).toBe(200);

    await signInAs(page, DEMO_CASHIER);
    await page.goto('/shop/b/_/inventory');
    await page.getByText('Cashier mode — view only. Exit cashier mode to edit stock.').waitFor({ timeout: 30_000 });
    await page.getByTestId('product-row').first().waitFor({ timeout: 30_000 });
    await page.getByText('Search products and check stock levels (read-only).').waitFor();
    for (const name of ['More options', 'Print barcodes', 'Add product', '+', '−']) {
      expect(await page.getByRole('button', { name, exact: true }).count(), name).toBe(0);
    }
    await page.getByPlaceholder('Search name, size, barcode, SKU, brand…').fill('salt');
    await page.waitForTimeout(300);
    await photograph(page, 'inventory-page-cashier');
  });
});
