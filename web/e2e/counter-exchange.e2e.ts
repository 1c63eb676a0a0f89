// The counter's exchange in real Chromium against the cloud stand-in: the cashier finds the
// original bill by its series prefix and number, takes a line back, sells a replacement and
// saves; the stand-in then holds one exchange linked to the new bill, the original's returnable
// quantity and the replacement's stock each one less. Then a goodwill exchange, recorded once.
// Photographed at both window sizes (e2e/output/).
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn } from './harness/cloud';
import { DEMO_CASHIER, DEMO_SHOP } from './harness/demo';
import { pageFetch, postJson } from './harness/pageFetch';

const OUTPUT = path.resolve(__dirname, 'output');
const SIZES = [
  { width: 1280, height: 800 },
  { width: 1024, height: 680 },
] as const;
const ATTA_ID = 'demo-item-01-kesar-gold-chakki-atta-1kg';
const DAL_ID = 'demo-item-05-toor-dal';
const DAL = '8906104500052';
const SALT = '8906104500076';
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
    await page.waitForTimeout(200);
    await page.screenshot({ path: path.join(OUTPUT, `${name}-${size.width}x${size.height}.png`), fullPage: false });
  }
  await page.setViewportSize(SIZES[0]);
}

async function shopFetch(page: Page, urlPath: string, init: { method?: string; body?: unknown } = {}) {
  const answer = await pageFetch(page, urlPath, { method: init.method ?? 'GET', headers: SHOP_HEADERS, body: init.body === undefined ? undefined : JSON.stringify(init.body) });
  if (!answer.ok) throw new Error(answer.error);
  return answer as { status: number; json: { data: Record<string, unknown> } };
}

async function stockOf(page: Page, id: string): Promise<number> {
  const rows = (await shopFetch(page, '/api/v1/shop/inventory')).json.data as unknown as { id: string; quantity: number }[];
  return rows.find((row) => row.id === id)!.quantity;
}

async function scan(page: Page, code: string): Promise<void> {
  const box = page.getByLabel('Scan or search');
  await box.fill(code);
  await box.press('Enter');
}

const posts = async (urlPath: string) => (await cloud.requests()).filter((r) => r.method === 'POST' && r.path === urlPath);

describe('exchange at the counter', () => {
  it('links returned items to their original bill, then records a goodwill exchange once', async () => {
    const { page } = browser;
    await page.setViewportSize(SIZES[0]);
    await page.goto('/login');
    await page.evaluate(() => localStorage.clear());
    const signIn = await postJson(page, '/api/v1/auth/login', { email: DEMO_CASHIER.email, password: DEMO_CASHIER.password });
    expect(signIn.ok && signIn.status).toBe(200);

    const original = await shopFetch(page, '/api/v1/shop/tax-invoices', {
      method: 'POST',
      body: {
        clientId: 'e2e-exchange-original',
        customerName: 'Meena Joshi',
        customerPhone: '9800011122',
        paymentMethod: 'CASH',
        totalRupees: 186,
        gstRupees: 0,
        items: [{ name: 'Kesar Gold Chakki Atta', size: '1 kg', qty: 3, priceRupees: 62, inventoryItemId: ATTA_ID }],
      },
    });
    expect(original.status).toBe(201);
    const originalNumber = String(original.json.data.billNumber);
    const attaBefore = await stockOf(page, ATTA_ID);
    const dalBefore = await stockOf(page, DAL_ID);

    await page.goto('/shop/b/_/invoices/new?mode=counter');
    await page.getByRole('heading', { name: 'Counter', exact: true }).waitFor({ timeout: 30_000 });
    await scan(page, DAL);
    await page.getByTestId('cart-line').first().waitFor();

    await page.getByTestId('counter-exchange').click();
    const choice = page.getByRole('dialog', { name: 'Exchange' });
    await choice.getByText('How should we link this exchange?').waitFor();
    await choice.getByText('Without bill (goodwill)').waitFor();
    await photograph(page, 'exchange-choice');
    await choice.getByText('With original bill').click();

    const finder = page.getByRole('dialog', { name: 'Exchange' });
    await finder.getByText('Find the original bill for this exchange.').waitFor();
    const prefix = finder.getByLabel('Prefix');
    await page.waitForFunction(() => (document.querySelector('#exchange-prefix') as HTMLInputElement | null)?.value !== '', undefined, { timeout: 10_000 });
    const shownPrefix = await prefix.inputValue();
    expect(originalNumber.startsWith(shownPrefix)).toBe(true);
    await finder.getByLabel('Number').fill(originalNumber.slice(shownPrefix.length));
    await photograph(page, 'exchange-bill-finder');
    await finder.getByRole('button', { name: 'Find bill' }).click();

    const items = page.getByRole('dialog', { name: 'Items returned' });
    await items.getByTestId('exchange-bill-line').waitFor({ timeout: 15_000 });
    await items.getByText(`Original bill ${originalNumber}`).waitFor();
    await items.getByLabel('Qty back').fill('1');
    await items.getByText('Returning 1 line · credit ₹62 on this bill').waitFor();
    await photograph(page, 'exchange-items');
    await items.getByRole('button', { name: 'Add to invoice' }).click();
    await items.waitFor({ state: 'hidden' });

    await page.getByText('Exchange (returned)').waitFor();
    await page.getByTestId('exchange-bill-number').getByText(`Exchange bill no.: ${originalNumber}`).waitFor();
    expect(await page.getByLabel('Mobile').inputValue()).toContain('9800011122');
    await photograph(page, 'exchange-on-bill');
    expect(await page.getByTestId('counter-payable').textContent()).toBe('₹111'); // ₹165 + 5 % GST less the ₹62 credit, rounded to the rupee

    await page.getByRole('button', { name: 'Save without print' }).click();
    await page.getByText(/^Bill saved — .+$/).waitFor({ timeout: 30_000 });
    const [sale] = await posts('/api/v1/shop/tax-invoices').then((rows) => rows.slice(-1));
    const saleBody = JSON.parse(sale?.body ?? '{}') as { clientId: string };
    await page.waitForFunction(() => true);
    await expect.poll(async () => (await posts('/api/v1/shop/returns')).length, { timeout: 15_000 }).toBe(1);
    const [link] = await posts('/api/v1/shop/returns');
    expect(link!.headers['idempotency-key']).toBe(`${saleBody.clientId}-exchange`);
    expect(JSON.parse(link!.body ?? '{}')).toMatchObject({
      shopSaleId: 'e2e-exchange-original',
      type: 'EXCHANGE',
      linkedExchangeSaleId: saleBody.clientId,
      lines: [{ returnQty: 1 }],
      exchangeItems: [{ inventoryItemId: DAL_ID, qty: 1 }],
    });
    await photograph(page, 'exchange-saved');
    const left = (await shopFetch(page, '/api/v1/shop/returns/returnable/e2e-exchange-original')).json.data as unknown as { remainingQty: number }[];
    expect(left[0]!.remainingQty).toBe(2);
    expect(await stockOf(page, ATTA_ID)).toBe(attaBefore + 1);
    expect(await stockOf(page, DAL_ID)).toBe(dalBefore - 1);

    // Without a bill: a scanned item comes back at its catalogue credit.
    await page.getByRole('button', { name: 'Next bill' }).click();
    await scan(page, DAL);
    await page.getByTestId('cart-line').first().waitFor();
    await page.getByTestId('counter-exchange').click();
    await page.getByRole('dialog', { name: 'Exchange' }).getByText('Without bill (goodwill)').click();
    const goodwill = page.getByRole('dialog', { name: 'Exchange without bill' });
    const code = goodwill.getByLabel('Returned item barcode');
    await code.fill(SALT);
    await code.press('Enter');
    await goodwill.getByTestId('goodwill-row').waitFor({ timeout: 15_000 });
    await code.fill(SALT);
    await code.press('Enter');
    await goodwill.getByText('2 × ₹28 credit · MRP ₹28').waitFor({ timeout: 15_000 });
    await photograph(page, 'exchange-goodwill');
    await goodwill.getByRole('button', { name: 'Add to invoice' }).click();
    await page.getByTestId('exchange-bill-number').getByText('Exchange bill no.: No bill').waitFor();
    await page.getByRole('button', { name: 'Save without print' }).click();
    await page.getByText(/^Bill saved — .+$/).waitFor({ timeout: 30_000 });
    await expect.poll(async () => (await posts('/api/v1/shop/returns/goodwill-exchange')).length, { timeout: 15_000 }).toBe(1);
    const [gw] = await posts('/api/v1/shop/returns/goodwill-exchange');
    expect(JSON.parse(gw!.body ?? '{}')).toMatchObject({ lines: [{ name: expect.stringContaining('Salt'), returnQty: 2, creditRupees: 28 }] });
    expect(await posts('/api/v1/shop/returns')).toHaveLength(1);

    // The cashier's own bills mark both new bills as exchanges.
    await page.goto('/shop/b/_/invoices');
    await page.getByRole('heading', { name: 'My bills' }).waitFor({ timeout: 30_000 });
    await page.getByTestId('bill-row').first().waitFor({ timeout: 30_000 });
    expect(await page.getByTestId('bill-list').getByText('Exchange', { exact: true }).count()).toBe(2);
    await photograph(page, 'exchange-my-bills');
  });
});
