// A wholesale firm's stock page in real Chromium against the cloud stand-in, as the owner of the
// demo firm "Bansal Fittings": "Add product" opens the wholesale catalogue form (not the shop's
// product form); a row without its MRP is refused with nothing sent; a product in two colours
// with one box preset, a base part number and opening stock is saved, and the cloud then holds
// each colour as a box of its part, scanned by its carton code. Photographed at both sizes.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn } from './harness/cloud';
import { DEMO_WHOLESALE, DEMO_WHOLESALE_OWNER } from './harness/demo';
import { pageFetch } from './harness/pageFetch';
import { WINDOW_SIZES, photograph, signInAs } from './harness/photos';

const FIRM_HEADERS = { 'Content-Type': 'application/json', 'X-Organization-Id': DEMO_WHOLESALE.id, 'X-Branch-Id': DEMO_WHOLESALE.mainBranchId };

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

async function firmGet(page: Page, urlPath: string) {
  const answer = await pageFetch(page, urlPath, { method: 'GET', headers: FIRM_HEADERS });
  if (!answer.ok) throw new Error(answer.error);
  return answer as { status: number; json: { data: unknown } };
}

interface HeldVariant {
  variantLabel: string | null;
  barcode: string | null;
  quantity: number;
  sellPaise: string | null;
  attributes: Record<string, string>;
}

describe('the wholesale catalogue form', () => {
  it('adds a product in two colours, each a box of its own part scanned by its carton code', async () => {
    const { page } = browser;
    await page.setViewportSize(WINDOW_SIZES[0]);
    await signInAs(page, DEMO_WHOLESALE_OWNER);
    await page.goto('/shop/b/_/inventory');
    await page.getByTestId('product-row').first().waitFor({ timeout: 30_000 });
    await photograph(page, 'wholesale-inventory');

    await page.getByRole('button', { name: /^Add / }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('heading', { name: 'Add to wholesale catalog' }).waitFor();
    // The firm's categories come from its stock; the first is taken unless another is chosen, each
    // under the names the shop's trade gives them.
    expect(await dialog.getByLabel('Category', { exact: true }).inputValue()).toBe('plumbing');
    expect(await dialog.getByLabel('Category', { exact: true }).locator('option:checked').textContent()).toBe('Plumbing');
    await dialog.getByLabel('Subcategory', { exact: true }).selectOption({ label: 'Taps & valves' });
    await dialog.getByPlaceholder(/^e\.g\. /).fill('Concealed Stop Cock');
    await dialog.getByText('Base part number (optional)', { exact: true }).locator('..').locator('input').fill('csc 20');
    await dialog.getByRole('button', { name: 'Box 24' }).click();
    await dialog.getByRole('switch', { name: 'Track opening stock' }).click();
    await dialog.getByLabel('Colour / variant 1', { exact: true }).fill('Chrome');
    await dialog.getByLabel('Part no. 1', { exact: true }).fill('ch');
    await dialog.getByLabel('MRP 1', { exact: true }).fill('640');
    await dialog.getByLabel('Stock 1', { exact: true }).fill('48');
    await dialog.getByLabel('Colour / variant 2', { exact: true }).fill('Rose gold');
    await dialog.getByLabel('Part no. 2', { exact: true }).fill('rg');
    await dialog.getByLabel('Stock 2', { exact: true }).fill('24');
    expect(await dialog.getByTestId('wholesale-row-code').allTextContents()).toEqual(['CSC20-CH · scan CSC20-CH-24', 'CSC20-RG · scan CSC20-RG-24']);

    // Without its MRP the second colour is refused before anything reaches the cloud.
    const since = (await cloud.requests()).length;
    await dialog.getByRole('button', { name: 'Save to catalog' }).click();
    await dialog.getByRole('alert').filter({ hasText: 'MRP per piece is required for "Rose gold"' }).waitFor();
    expect((await cloud.requests()).slice(since).filter((r) => r.method === 'POST')).toEqual([]);
    await photograph(page, 'wholesale-catalog-refused');

    await dialog.getByLabel('MRP 2', { exact: true }).fill('780');
    await photograph(page, 'wholesale-catalog-form');
    const beforeSave = (await cloud.requests()).length;
    await dialog.getByRole('button', { name: 'Save to catalog' }).click();
    await page
      .getByRole('status')
      .filter({ hasText: 'Saved "Concealed Stop Cock" with 2 variant(s) to the catalog — ready for manufacturing labels.' })
      .waitFor({ timeout: 20_000 });
    await page.getByTestId('product-row').filter({ hasText: 'Concealed Stop Cock' }).waitFor({ timeout: 20_000 });
    await photograph(page, 'wholesale-catalog-saved');

    const products = (await firmGet(page, '/api/v1/shop/products')).json.data as {
      name: string;
      categoryKey: string | null;
      subCategoryKey: string | null;
      variants: HeldVariant[];
    }[];
    const cock = products.find((p) => p.name === 'Concealed Stop Cock');
    expect(cock).toMatchObject({ categoryKey: 'plumbing', subCategoryKey: 'taps', hasVariants: true, variantAxis: 'colour' });
    // The base part and its box go with the product; the carton codes are its barcodes, so none is generated.
    const sent = (await cloud.requests()).slice(beforeSave).find((r) => r.method === 'POST' && r.path === '/api/v1/shop/products');
    expect(JSON.parse(sent?.body ?? '{}')).toMatchObject({ attributes: { partNumber: 'CSC20', defaultPackPcs: '24' }, autoBarcode: false });
    expect(cock?.variants.map((v) => [v.variantLabel, v.barcode, v.quantity, v.sellPaise, v.attributes])).toEqual([
      ['Chrome', 'CSC20-CH-24', 48, '64000', { packPcs: '24', partNumber: 'CSC20-CH', partNumberSuffix: 'CH' }],
      ['Rose gold', 'CSC20-RG-24', 24, '78000', { packPcs: '24', partNumber: 'CSC20-RG', partNumberSuffix: 'RG' }],
    ]);
    // A carton's code at the godown finds its colour.
    const scanned = (await firmGet(page, '/api/v1/shop/inventory/lookup?barcode=CSC20-RG-24')).json.data as { variantLabel: string; quantity: number };
    expect(scanned).toMatchObject({ variantLabel: 'Rose gold', quantity: 24 });
  });
});
