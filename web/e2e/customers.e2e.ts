// The owner's customers, udhaar and offers in real Chromium against the cloud stand-in: the
// customer list and export, one profile, top customers, an udhaar payment and the reminder chat,
// and a buy-2-get-1 offer made on the page and previewed for three units. Photographed at both
// window sizes (e2e/output/).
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
const SOAP_ITEM = 'demo-item-39-neem-bath-soap';

let cloud: CloudStandIn;
let browser: BrowserSession;
const chats: string[] = [];

beforeAll(async () => {
  mkdirSync(OUTPUT, { recursive: true });
  cloud = await CloudStandIn.start();
  browser = await openBrowser(cloud);
  // The chat address is recorded and answered here: nothing leaves the machine.
  await browser.context.route('https://wa.me/**', async (route) => {
    chats.push(route.request().url());
    await route.fulfill({ status: 200, contentType: 'text/html', body: '<p>chat</p>' });
  });
  const { page } = browser;
  await page.setViewportSize(SIZES[0]);
  await page.goto('/login');
  await page.evaluate(() => localStorage.clear());
  const signIn = await postJson(page, '/api/v1/auth/login', { email: DEMO_OWNER.email, password: DEMO_OWNER.password });
  expect(signIn.ok && signIn.status).toBe(200);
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

async function shopFetch(page: Page, urlPath: string, init: { method?: string; body?: unknown } = {}) {
  const answer = await pageFetch(page, urlPath, {
    method: init.method ?? 'GET',
    headers: SHOP_HEADERS,
    body: init.body === undefined ? undefined : JSON.stringify(init.body),
  });
  if (!answer.ok) throw new Error(answer.error);
  return answer as { status: number; json: { data: unknown }; text?: string };
}

async function waitFor(page: Page, testId: string): Promise<void> {
  await page
    .getByTestId(testId)
    .first()
    .waitFor({ timeout: 30_000 })
    .catch(async (error: unknown) => {
      await page.screenshot({ path: path.join(OUTPUT, `debug-${testId}.png`) });
      throw new Error(`${String(error)} at ${page.url()}: ${(await page.textContent('main'))?.slice(0, 400)}`);
    });
}

describe('customers, udhaar and offers', () => {
  it('lists customers, exports what the stand-in exports, and opens a profile and top customers', async () => {
    const { page } = browser;
    await page.goto('/shop/b/_/customers');
    await waitFor(page, 'customer-row');
    expect(await page.getByTestId('customer-count').textContent()).toMatch(/^\d+ customers?$/);
    await photograph(page, 'customers-list');

    const [download] = await Promise.all([page.waitForEvent('download', { timeout: 30_000 }), page.getByRole('button', { name: 'Export CSV' }).click()]);
    expect(download.suggestedFilename()).toBe('shop-customers.csv');
    const saved = await download.path();
    const { readFileSync } = await import('node:fs');
    const direct = await shopFetch(page, '/api/v1/shop/customers/export');
    expect(readFileSync(saved!, 'utf8')).toBe(direct.text);

    await page.getByTestId('customer-row').filter({ hasText: 'Ramesh Kumar' }).getByRole('link', { name: 'View profile' }).click();
    await page.getByRole('heading', { name: 'Ramesh Kumar · 9898012345' }).waitFor({ timeout: 30_000 });
    await page.getByText('Customer profile & engagement').waitFor();
    await photograph(page, 'customer-profile');

    for (const [clientId, qty] of [['e2e-top-1', 3], ['e2e-top-2', 1]] as const) {
      const saved = await shopFetch(page, '/api/v1/shop/tax-invoices', {
        method: 'POST',
        body: { clientId, customerName: 'Asha Rao', customerPhone: '9812345678', items: [{ name: 'Soap', qty, priceRupees: 40 }], paymentMethod: 'UPI', totalRupees: qty * 40, gstRupees: 0 },
      });
      expect(saved.status).toBe(201);
    }
    await page.goto('/shop/b/_/customers/top');
    await page.getByRole('heading', { name: 'Top customers' }).waitFor({ timeout: 30_000 });
    await page.getByText(/TOP CUSTOMERS — LAST 30 DAYS/).waitFor({ timeout: 30_000 });
    await page.getByTestId('top-customer').filter({ hasText: 'Asha Rao' }).getByText('2 orders · 4 items · Avg ₹80').waitFor();
    await photograph(page, 'customers-top');
  });

  it('records an udhaar payment once and opens the reminder chat with the cloud’s text', async () => {
    const { page } = browser;
    await page.goto('/shop/b/_/udhaar');
    await waitFor(page, 'udhaar-row');
    await photograph(page, 'udhaar-list');

    await page.getByTestId('udhaar-row').filter({ hasText: 'Ramesh Kumar' }).getByRole('link', { name: 'View ledger' }).click();
    await waitFor(page, 'udhaar-tiles');
    await page.getByTestId('udhaar-tiles').getByText('₹1,250').waitFor();
    await page.getByLabel('Amount ₹').fill('0.004');
    await page.getByRole('button', { name: 'Record payment' }).click();
    await page.getByText('Enter payment amount').waitFor();
    await page.getByLabel('Amount ₹').fill('250.50');
    await page.getByRole('button', { name: 'Record payment' }).click();
    // Balances are written by the shared rupee format, which drops a trailing zero of the paise.
    await page.getByText('Bal ₹999.5', { exact: true }).first().waitFor({ timeout: 30_000 });
    const ledger = (await shopFetch(page, '/api/v1/shop/udhaar/demo-credit-ramesh-kumar/ledger')).json.data as { credit: { balancePaise: string } };
    expect(ledger.credit.balancePaise).toBe('99950');

    const popup = page.context().waitForEvent('page', { timeout: 30_000 });
    await page.getByRole('button', { name: 'Remind' }).click();
    await (await popup).close();
    expect(chats).toHaveLength(1);
    const chat = new URL(chats[0]!);
    expect(chat.pathname).toBe('/919898012345');
    expect(chat.searchParams.get('text')).toMatch(/^Namaste Ramesh Kumar, ₹999\.50 is due at Sharma Stores/);
    await photograph(page, 'udhaar-ledger');
  });

  it('makes a buy-2-get-1 offer on the page, shows its summary, and takes one unit of three off', async () => {
    const { page } = browser;
    await page.goto('/shop/b/_/offers');
    await waitFor(page, 'offer-card');
    await photograph(page, 'offers-list');

    await page.getByRole('button', { name: 'Create offer' }).click();
    await page.getByLabel('Offer name').fill('Soap trio');
    await page.getByLabel('Discount type').selectOption('BUY_X_GET_X');
    await page.getByText('Same item only — bill must contain buy qty + free qty of it').waitFor();
    await page.getByRole('checkbox', { name: /Neem Bath Soap/ }).first().check();
    await page.getByTestId('offer-customer-sees').getByText('Buy 2 get 1 free (same item, needs 3 in the bill)').waitFor();
    await photograph(page, 'offer-create');
    const sent = page.waitForRequest((request) => request.url().endsWith('/api/v1/shop/offers') && request.method() === 'POST');
    await page.getByRole('button', { name: 'Save offer' }).click();
    const body = (await sent).postDataJSON() as Record<string, unknown>;
    expect(body).toMatchObject({ name: 'Soap trio', discountType: 'BUY_X_GET_X', discountValue: 0, buyQuantity: 2, getQuantity: 1, isActive: true });
    expect(body.productIds).toEqual([SOAP_ITEM]);
    expect(body).not.toHaveProperty('categoryKeys');
    await page.getByText('Offer saved').waitFor({ timeout: 30_000 });
    await page.getByTestId('offer-card').filter({ hasText: 'Soap trio' }).getByText('Buy 2 get 1 free (same item, needs 3 in the bill)').waitFor();

    const offers = (await shopFetch(page, '/api/v1/shop/offers?filter=all')).json.data as { id: string; name: string }[];
    const made = offers.find((offer) => offer.name === 'Soap trio')!;
    const preview = (
      await shopFetch(page, '/api/v1/shop/offers/preview', {
        method: 'POST',
        body: { items: [{ name: 'Neem Bath Soap', qty: 3, priceRupees: 40, inventoryItemId: SOAP_ITEM, barcode: null }], selectedOfferId: made.id, skipOffer: false },
      })
    ).json.data as { offerDiscountRupees: number; lineDiscountRupees: number[] };
    expect(preview.offerDiscountRupees).toBe(40);
    expect(preview.lineDiscountRupees).toEqual([40]);
  });

  it('shows a new gift card code once and keeps it nowhere on the device', async () => {
    const { page } = browser;
    await page.goto('/shop/b/_/gift-cards');
    await page.getByLabel('Amount (₹)').waitFor({ timeout: 30_000 });
    await page.getByLabel('Amount (₹)').fill('500');
    await page.getByLabel('Recipient name (optional)').fill('Meena');
    await photograph(page, 'gift-card-issue');
    await page.getByRole('button', { name: 'Issue ₹500' }).click();
    const code = (await page.getByTestId('gift-card-code').textContent({ timeout: 30_000 }))!.trim();
    expect(code).toMatch(/^[A-Z2-9]{12}$/);
    await page.getByText('Save this code — it cannot be shown again.').waitFor();
    await photograph(page, 'gift-card-issued');
    const stored = await page.evaluate(() => JSON.stringify({ ...localStorage }) + JSON.stringify({ ...sessionStorage }));
    expect(stored).not.toContain(code);
    await page.getByRole('button', { name: 'Issue another' }).click();
    expect(await page.getByText(code).count()).toBe(0);
    const found = await shopFetch(page, `/api/v1/shop/engagement/gift-cards/lookup?code=${code}`);
    expect(found.status).toBe(200);
  });
});
