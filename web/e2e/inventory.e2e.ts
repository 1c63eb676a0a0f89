// The stock list and the add-product form in real Chromium against the cloud stand-in, as the
// demo owner: a product added in two packs over a similar one, listed cheapest first; a changed
// barcode that still finds its item; two quick "+" that raise the stock by two, as the history
// tells. Photographed at both window sizes (e2e/output/).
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
const SALT = 'demo-item-07-iodised-salt';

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

async function shopGet(page: Page, urlPath: string) {
  const answer = await pageFetch(page, urlPath, { method: 'GET', headers: SHOP_HEADERS });
  if (!answer.ok) throw new Error(answer.error);
  return answer as { status: number; json: { data: unknown } };
}

async function quantityOf(page: Page, barcode: string): Promise<number> {
  return ((await shopGet(page, `/api/v1/shop/inventory/lookup?barcode=${barcode}`)).json.data as { quantity: number }).quantity;
}

describe('the stock list', () => {
  it('adds a product in two packs, edits a barcode and steps stock twice', async () => {
    const { page } = browser;
    await page.setViewportSize(SIZES[0]);
    await page.goto('/login');
    await page.evaluate(() => localStorage.clear());
    const signIn = await postJson(page, '/api/v1/auth/login', { email: DEMO_OWNER.email, password: DEMO_OWNER.password });
    expect(signIn.ok && signIn.status).toBe(200);

    await page.goto('/shop/b/_/inventory');
    await page.getByTestId('product-row').first().waitFor({ timeout: 30_000 });
    expect(await page.getByTestId('stock-counters').textContent()).toContain('45 variants');
    await photograph(page, 'inventory-list');

    // A new "Toor Dal" in two packs: the shop already has one, so the form warns and asks.
    await page.getByRole('button', { name: 'Add product' }).click();
    await page.getByPlaceholder(/^e\.g\. /).first().fill('Toor Dal');
    const variants = page.getByRole('switch', { name: 'Does this product have multiple variants?' });
    if ((await variants.getAttribute('aria-checked')) !== 'true') await variants.click();
    const axis = (await page.getByRole('textbox', { name: /^[A-Z][a-z]+ 1$/ }).first().getAttribute('aria-label'))!.replace(/ 1$/, '');
    await page.getByLabel(`${axis} 1`, { exact: true }).fill('500g');
    await page.getByLabel('MRP 1', { exact: true }).fill('85');
    await page.getByLabel('Stock 1', { exact: true }).fill('10');
    await page.getByRole('button', { name: `Add ${axis.toLowerCase()}` }).click();
    await page.getByLabel(`${axis} 2`, { exact: true }).fill('1kg');
    await page.getByLabel('MRP 2', { exact: true }).fill('160');
    await page.getByText('A similar product already exists').waitFor({ timeout: 10_000 });
    await photograph(page, 'product-form');
    await page.getByRole('button', { name: 'Save product with 2 variant(s)' }).click();
    await page.getByRole('button', { name: 'Continue and save' }).waitFor();
    await photograph(page, 'product-similar-confirm');
    await page.getByRole('button', { name: 'Continue and save' }).click();
    await page.getByText('Saved "Toor Dal" with 2 variants — barcodes are ready to print.').waitFor({ timeout: 15_000 });

    const products = (await shopGet(page, '/api/v1/shop/products')).json.data as { id: string; name: string; variants: { sellPaise: string; barcode: string }[] }[];
    const added = products.filter((p) => p.name === 'Toor Dal' && p.id.startsWith('prod-'));
    expect(added).toHaveLength(1);
    expect(added[0]!.variants.map((v) => v.sellPaise)).toEqual(['8500', '16000']);
    expect(added[0]!.variants.every((v) => /^890\d{10}$/.test(v.barcode))).toBe(true);

    await page.getByPlaceholder('Search name, size, barcode, SKU, brand…').fill('toor');
    await page.getByTestId('product-row').nth(1).waitFor();
    await page.getByTestId('product-row').filter({ hasText: '2 variants' }).last().getByRole('button', { name: 'Expand' }).click();
    await page.getByTestId('variant-row').first().waitFor();
    await photograph(page, 'inventory-search-expanded');

    // A changed barcode: the old one still finds the salt.
    await page.getByPlaceholder('Search name, size, barcode, SKU, brand…').fill('iodised');
    const salt = page.getByTestId('product-row').filter({ hasText: 'Iodised Salt' });
    await salt.getByRole('button', { name: 'Edit variant' }).click();
    await page.getByRole('dialog').getByRole('textbox').nth(2).fill('8901 2345');
    await photograph(page, 'edit-variant');
    await page.getByRole('button', { name: 'Save variant' }).click();
    await page.getByRole('dialog').waitFor({ state: 'detached' });
    const old = (await shopGet(page, '/api/v1/shop/inventory/lookup?barcode=8906104500076')).json.data as { id: string; barcode: string };
    expect(old).toMatchObject({ id: SALT, barcode: '89012345' });

    // Two quick "+" on the salt: counted from the latest value, sent in turn.
    const before = await quantityOf(page, '89012345');
    await salt.getByRole('button', { name: '+', exact: true }).click();
    await salt.getByRole('button', { name: '+', exact: true }).click();
    await expect.poll(() => quantityOf(page, '89012345'), { timeout: 15_000 }).toBe(before + 2);
    const patches = (await cloud.requests()).filter((r) => r.method === 'PATCH' && r.path === `/api/v1/shop/inventory/${SALT}`);
    expect(patches.map((r) => JSON.parse(r.body ?? '{}').quantity)).toEqual([before + 1, before + 2]);

    await salt.getByRole('button', { name: 'History' }).click();
    await page.getByText(`Stock: ${before + 1} → ${before + 2} (+1)`).waitFor({ timeout: 15_000 });
    expect(await page.getByText(`Stock: ${before} → ${before + 1} (+1)`).count()).toBe(1);
    await photograph(page, 'item-history');
  });

  it('judges low stock at the figure a step shows, and fills "Net ₹", "Code" with "Gen" and "Extra details" in the form', async () => {
    const { page } = browser;
    // Cost codes print on this shop's labels, from a chart of two tiers; signing in again reads them.
    const settings = await pageFetch(page, '/api/v1/organizations', {
      method: 'PATCH',
      headers: SHOP_HEADERS,
      body: JSON.stringify({ settings: { shop: { showCostCodeOnLabel: true, costCodeTiers: { K: 80, M: 150 } } } }),
    });
    expect(settings.ok && settings.status).toBe(200);
    const atFive = await pageFetch(page, `/api/v1/shop/inventory/${SALT}`, { method: 'PATCH', headers: SHOP_HEADERS, body: JSON.stringify({ quantity: 5 }) });
    expect(atFive.ok && atFive.status).toBe(200);
    const signIn = await postJson(page, '/api/v1/auth/login', { email: DEMO_OWNER.email, password: DEMO_OWNER.password });
    expect(signIn.ok && signIn.status).toBe(200);

    await page.goto('/shop/b/_/inventory');
    await page.getByTestId('product-row').first().waitFor({ timeout: 30_000 });
    await page.getByPlaceholder('Search name, size, barcode, SKU, brand…').fill('iodised');
    const salt = page.getByTestId('product-row').filter({ hasText: 'Iodised Salt' });
    await salt.getByText('5 pcs').waitFor({ timeout: 15_000 });
    expect(await salt.getByText('1 low').count()).toBe(1);
    await salt.getByRole('button', { name: '+', exact: true }).click();
    await salt.getByRole('button', { name: '+', exact: true }).click();
    // At 7 the salt is above its reorder level of 5 at once, before the list is read again.
    await salt.getByText('7 pcs').waitFor({ timeout: 5_000 });
    expect(await salt.getByText('1 low').count()).toBe(0);
    await photograph(page, 'inventory-stepped-above-reorder');
    await expect.poll(() => quantityOf(page, '89012345'), { timeout: 15_000 }).toBe(7);
    expect(await salt.getByText('1 low').count()).toBe(0);

    await page.getByRole('button', { name: 'Add product' }).click();
    await page.getByPlaceholder(/^e\.g\. /).first().fill('Sabudana');
    const variants = page.getByRole('switch', { name: 'Does this product have multiple variants?' });
    if ((await variants.getAttribute('aria-checked')) !== 'true') await variants.click();
    const axis = (await page.getByRole('textbox', { name: /^[A-Z][a-z]+ 1$/ }).first().getAttribute('aria-label'))!.replace(/ 1$/, '');
    await page.getByLabel(`${axis} 1`, { exact: true }).fill('500g');
    await page.getByLabel('MRP 1', { exact: true }).fill('100');
    await page.getByLabel('Net 1', { exact: true }).fill('90');
    expect(await page.getByLabel('Disc 1', { exact: true }).inputValue()).toBe('10');
    await page.getByLabel('Cost 1', { exact: true }).fill('78');
    await page.getByRole('button', { name: 'Gen 1' }).click();
    expect(await page.getByLabel('Code 1', { exact: true }).inputValue()).toBe('K');
    const dialog = page.getByRole('dialog');
    await dialog.getByText('Extra details').waitFor();
    await dialog.getByText('Expiry date', { exact: true }).locator('..').locator('input').fill('2027-03-31');
    await dialog.getByText('Weight', { exact: true }).locator('..').locator('input').fill('500 g');
    await page.getByLabel('MRP 1', { exact: true }).scrollIntoViewIfNeeded();
    await photograph(page, 'product-form-net-code');
    await dialog.getByText('Extra details').scrollIntoViewIfNeeded();
    await photograph(page, 'product-form-extra-details');
    await page.getByRole('button', { name: 'Save product with 1 variant(s)' }).click();
    const confirm = page.getByRole('button', { name: 'Continue and save' });
    const saved = page.getByText('Saved "Sabudana" with 1 variant — barcodes are ready to print.');
    await Promise.race([confirm.waitFor({ timeout: 15_000 }), saved.waitFor({ timeout: 15_000 })]);
    if (await confirm.isVisible()) await confirm.click();
    await saved.waitFor({ timeout: 15_000 });

    const products = (await shopGet(page, '/api/v1/shop/products')).json.data as { name: string; variants: Record<string, unknown>[] }[];
    const sabudana = products.find((p) => p.name === 'Sabudana');
    expect(sabudana?.variants).toEqual([
      expect.objectContaining({ sellPaise: '10000', costPaise: '7800', costCodeLetter: 'K', expiryDate: '2027-03-31', discountKind: 'PERCENT', discountValue: 10 }),
    ]);
  });

  it('adds a part-numbered product in two packs, each scanned by its carton code', async () => {
    const { page } = browser;
    // For this case the shop trades in vehicle parts, whose items carry part numbers.
    const sector = (types: string[]) =>
      pageFetch(page, '/api/v1/organizations', { method: 'PATCH', headers: SHOP_HEADERS, body: JSON.stringify({ shopBusinessTypes: types, settings: {} }) });
    await page.goto('/login');
    const owner = await postJson(page, '/api/v1/auth/login', { email: DEMO_OWNER.email, password: DEMO_OWNER.password });
    expect(owner.ok && owner.status).toBe(200);
    const switched = await sector(['AUTOMOTIVE']);
    expect(switched, JSON.stringify(switched)).toMatchObject({ ok: true, status: 200 });
    try {
      const signIn = await postJson(page, '/api/v1/auth/login', { email: DEMO_OWNER.email, password: DEMO_OWNER.password });
      expect(signIn.ok && signIn.status).toBe(200);
      await page.goto('/shop/b/_/inventory');
      await page.getByTestId('product-row').first().waitFor({ timeout: 30_000 });
      await page.getByRole('button', { name: /^Add / }).click();
      const dialog = page.getByRole('dialog');
      await dialog.getByText('One product name; each variant can have its own part suffix, pack size, stock, and carton scan code.').waitFor();
      await page.getByPlaceholder(/^e\.g\. /).first().fill('Brake shoe set');
      await dialog.getByText('Base part number', { exact: true }).locator('..').locator('input').fill('bs-12');
      expect(await page.getByLabel('Pack 1', { exact: true }).inputValue()).toBe('12');
      await page.getByLabel('Variant name 1', { exact: true }).fill('Front');
      await page.getByLabel('Part suffix 1', { exact: true }).fill('f');
      await page.getByLabel('Stock 1 as', { exact: true }).selectOption('cartons');
      await page.getByLabel('Stock 1', { exact: true }).fill('3');
      await page.getByLabel('MRP 1', { exact: true }).fill('450');
      await dialog.getByRole('button', { name: '24 pcs' }).click();
      await page.getByLabel('Variant name 2', { exact: true }).fill('Rear');
      await page.getByLabel('Stock 2', { exact: true }).fill('24');
      await page.getByLabel('MRP 2', { exact: true }).fill('380');
      expect(await page.getByLabel('Carton code 1', { exact: true }).inputValue()).toBe('BS-F-12');
      expect(await page.getByLabel('Carton code 2', { exact: true }).inputValue()).toBe('BS-24');
      await page.getByLabel('Variant name 1', { exact: true }).scrollIntoViewIfNeeded();
      await photograph(page, 'product-form-wholesale');
      await page.getByTestId('carton-code-preview').scrollIntoViewIfNeeded();
      await photograph(page, 'product-form-wholesale-preview');
      await page.getByRole('button', { name: 'Save product with 2 variant(s)' }).click();
      const confirm = page.getByRole('button', { name: 'Continue and save' });
      const saved = page.getByText('Saved "Brake shoe set" with 2 variants — barcodes are ready to print.');
      await Promise.race([confirm.waitFor({ timeout: 15_000 }), saved.waitFor({ timeout: 15_000 })]);
      if (await confirm.isVisible()) await confirm.click();
      await saved.waitFor({ timeout: 15_000 });

      const products = (await shopGet(page, '/api/v1/shop/products')).json.data as { name: string; variants: Record<string, unknown>[] }[];
      const set = products.find((p) => p.name === 'Brake shoe set');
      expect(set?.variants.map((v) => [v.variantLabel, v.barcode, v.quantity, (v.attributes as Record<string, string>).partNumber])).toEqual([
        ['Rear', 'BS-24', 24, 'BS'],
        ['Front', 'BS-F-12', 36, 'BS-F'],
      ]);
      const scanned = (await shopGet(page, '/api/v1/shop/inventory/lookup?barcode=BS-F-12')).json.data as { variantLabel: string };
      expect(scanned.variantLabel).toBe('Front');
    } finally {
      expect(await sector(['GROCERY'])).toMatchObject({ ok: true, status: 200 });
    }
  });

  it('gives a menu item of the demo kitchen its recipe per serve', async () => {
    const { page } = browser;
    await page.goto('/login');
    await page.evaluate(() => localStorage.clear());
    const signIn = await postJson(page, '/api/v1/auth/login', { email: 'kiran@sharmarasoi.example', password: 'Rasoi@2025' });
    expect(signIn.ok && signIn.status).toBe(200);
    // The kitchen's store: cumin kept as stock, which a dish may use.
    const cumin = await pageFetch(page, '/api/v1/shop/products', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Organization-Id': '9c4d2e11-6a3b-4f7c-8e5d-3b1a7c9e2f63' },
      body: JSON.stringify({
        name: 'Cumin seeds',
        itemKind: 'PRODUCT',
        unit: 'kg',
        hasVariants: false,
        variants: [{ quantity: 5, sellRupees: '400' }],
        autoBarcode: true,
        autoSku: true,
      }),
    });
    expect(cumin.ok && cumin.status, JSON.stringify(cumin)).toBe(201);
    await page.goto('/shop/b/_/inventory');
    await page.getByRole('heading', { name: 'Inventory' }).waitFor({ timeout: 30_000 });
    await page.getByRole('button', { name: /^Add / }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByText('Recipe (per serve)').waitFor();
    await page.getByPlaceholder(/^e\.g\. /).first().fill('Jeera rice bowl');
    await dialog.getByRole('button', { name: 'Add ingredient' }).click();
    const ingredient = dialog.getByLabel('Ingredient 1', { exact: true });
    await expect.poll(() => ingredient.locator('option').count(), { timeout: 15_000 }).toBeGreaterThan(1);
    await ingredient.selectOption({ index: 1 });
    const chosen = await ingredient.inputValue();
    await dialog.getByLabel('Qty / serve 1', { exact: true }).fill('0.2');
    await dialog.getByTestId('recipe-section').scrollIntoViewIfNeeded();
    await photograph(page, 'product-form-recipe');
    const since = (await cloud.requests()).length;
    await page.getByRole('button', { name: /^Save product/ }).click();
    const confirm = page.getByRole('button', { name: 'Continue and save' });
    const saved = page.getByText(/^Saved "Jeera rice bowl" with 1 variant/);
    await Promise.race([confirm.waitFor({ timeout: 15_000 }), saved.waitFor({ timeout: 15_000 })]);
    if (await confirm.isVisible()) await confirm.click();
    await saved.waitFor({ timeout: 15_000 });
    const post = (await cloud.requests()).slice(since).find((r) => r.method === 'POST' && r.path === '/api/v1/shop/products');
    const attributes = (JSON.parse(post?.body ?? '{}') as { attributes?: { recipeJson?: string } }).attributes;
    expect(JSON.parse(attributes?.recipeJson ?? '[]')).toEqual([expect.objectContaining({ inventoryItemId: chosen, qtyPerServe: 0.2 })]);
  });
});
