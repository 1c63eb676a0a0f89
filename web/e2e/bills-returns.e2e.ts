// The owner's bill history in real Chromium against the cloud stand-in: the list, a bill in its
// printed form (reprinted as a duplicate, downloaded as a PDF, sent on WhatsApp), and a credit
// note for 2 of 3 units through the return panel the saved-bill banner links to. Photographed
// at both window sizes (e2e/output/).
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn } from './harness/cloud';
import { DEMO_OWNER, DEMO_SHOP, DEMO_UNLOCK_CODE } from './harness/demo';
import { pageFetch, postJson } from './harness/pageFetch';
import { unlockRetailBills } from './harness/retailUnlock';

const OUTPUT = path.resolve(__dirname, 'output');
const SIZES = [
  { width: 1280, height: 800 },
  { width: 1024, height: 680 },
] as const;
const ATTA = 'demo-item-01-kesar-gold-chakki-atta-1kg';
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

async function shopFetch(page: Page, urlPath: string, init: { method?: string; body?: unknown; headers?: Record<string, string> } = {}) {
  const answer = await pageFetch(page, urlPath, {
    method: init.method ?? 'GET',
    headers: { ...SHOP_HEADERS, ...init.headers },
    body: init.body === undefined ? undefined : JSON.stringify(init.body),
  });
  if (!answer.ok) throw new Error(answer.error);
  return answer as { status: number; json: { data: Record<string, unknown> } };
}

async function attaStock(page: Page): Promise<number> {
  const rows = (await shopFetch(page, '/api/v1/shop/inventory')).json.data as unknown as { id: string; quantity: number }[];
  return rows.find((row) => row.id === ATTA)!.quantity;
}

describe("the owner's bills", () => {
  it('lists bills, shows one in its printed form, reprints it and takes 2 of 3 units back once', async () => {
    const { page } = browser;
    await page.setViewportSize(SIZES[0]);
    await page.goto('/login');
    await page.evaluate(() => localStorage.clear());
    const signIn = await postJson(page, '/api/v1/auth/login', { email: DEMO_OWNER.email, password: DEMO_OWNER.password });
    expect(signIn.ok && signIn.status).toBe(200);

    const before = await attaStock(page);
    const bills = [
      { clientId: 'e2e-bill-atta', customerName: 'Asha Rao', customerPhone: '9812345678', items: [{ name: 'Kesar Gold Chakki Atta', size: '1 kg', qty: 3, priceRupees: 62, inventoryItemId: ATTA }] },
      { clientId: 'e2e-bill-soap', customerName: 'Ravi Kumar', customerPhone: '9876543210', items: [{ name: 'Soap', qty: 2, priceRupees: 40 }] },
    ];
    for (const bill of bills) {
      const total = bill.items.reduce((sum, line) => sum + line.qty * line.priceRupees, 0);
      const saved = await shopFetch(page, '/api/v1/shop/tax-invoices', { method: 'POST', body: { ...bill, paymentMethod: 'UPI', totalRupees: total, gstRupees: 0 } });
      expect(saved.status).toBe(201);
    }
    expect(await attaStock(page)).toBe(before - 3);
    const bill = (await shopFetch(page, '/api/v1/shop/tax-invoices/e2e-bill-atta')).json.data as { billNumber: string };

    await page.goto('/shop/b/_/invoices');
    await page.getByTestId('bill-row').first().waitFor({ timeout: 30_000 });
    expect(await page.getByRole('heading', { name: 'Tax invoices' }).count()).toBe(1);
    expect(await page.getByTestId('bill-row').count()).toBe(2);
    await photograph(page, 'bills-list');

    await page.getByTestId('bill-row').filter({ hasText: bill.billNumber }).getByRole('link', { name: 'View / Print' }).click();
    await page.getByTestId('bill-preview').waitFor({ timeout: 30_000 }).catch(async (error: unknown) => {
      await page.screenshot({ path: path.join(OUTPUT, 'debug-detail.png') });
      throw new Error(`${String(error)} at ${page.url()}: ${(await page.textContent('main'))?.slice(0, 400)}`);
    });
    await page.getByTestId('bill-preview').getByText('Kesar Gold Chakki Atta').first().waitFor();
    await photograph(page, 'bill-detail');

    // The PDF is the preview on the page, named after the bill.
    const [download] = await Promise.all([page.waitForEvent('download', { timeout: 30_000 }), page.getByRole('button', { name: 'PDF', exact: true }).click()]);
    expect(download.suggestedFilename()).toBe(`${bill.billNumber.replace(/[^A-Za-z0-9_.-]+/g, '_')}.pdf`);
    await page.getByRole('button', { name: 'Duplicate' }).click();
    await page.getByText('Print failed').waitFor({ state: 'detached', timeout: 5_000 }).catch(() => undefined);
    expect(await page.getByText('Print failed').count()).toBe(0);

    // Sent on WhatsApp once, the bill waits five minutes before it can go again.
    const on = await cloud.request('POST', '/_test/shop/whatsapp', { orgId: DEMO_SHOP.id, enabled: true });
    expect(on.status).toBe(200);
    await page.reload();
    await page.getByRole('button', { name: 'WhatsApp', exact: true }).click({ timeout: 30_000 });
    await page.getByRole('button', { name: 'Available in about 5 minutes' }).waitFor({ timeout: 15_000 });

    // The saved-bill banner's "Return / exchange" opens this address.
    const detailUrl = new URL(page.url());
    detailUrl.searchParams.set('return', '1');
    await page.goto(detailUrl.toString());
    await page.getByTestId('return-wizard').waitFor({ timeout: 30_000 });
    await page.getByTestId('returnable-line').waitFor();
    await page.getByLabel('Return', { exact: true }).fill('2');
    await page.getByText('Returning 1 line worth ₹124').waitFor();
    await photograph(page, 'return-panel');
    await page.getByRole('button', { name: 'Continue' }).click();
    await page.getByRole('button', { name: 'Return only' }).click();
    await page.getByRole('button', { name: 'Continue' }).click();
    expect(await page.getByTestId('settlement').textContent()).toBe('Refund to customer₹124');
    await photograph(page, 'return-settle');
    const create = page.getByRole('button', { name: 'Create return receipt' });
    await create.dblclick();
    await page.getByTestId('bill-return').waitFor({ timeout: 30_000 });
    expect(await page.getByTestId('bill-return').textContent()).toContain('Returned: Kesar Gold Chakki Atta (Size 1 kg) × 2');
    expect(await page.getByTestId('bill-return').textContent()).toContain('Refunded ₹124');
    expect(new URL(page.url()).searchParams.get('return')).toBeNull();
    await photograph(page, 'bill-detail-returned');

    const posts = (await cloud.requests()).filter((r) => r.method === 'POST' && r.path === '/api/v1/shop/returns');
    expect(posts).toHaveLength(1);
    expect(posts[0]!.headers['idempotency-key']).toBeTruthy();
    expect(await attaStock(page)).toBe(before - 1);
    const left = (await shopFetch(page, '/api/v1/shop/returns/returnable/e2e-bill-atta')).json.data as unknown as { remainingQty: number }[];
    expect(left[0]!.remainingQty).toBe(1);

    await page.goto('/shop/b/_/returns');
    await page.getByTestId('returns-history').waitFor({ timeout: 30_000 });
    await photograph(page, 'returns-history');
  }, 240_000);

  it('deletes a retail bill for good once "Confirm " is typed: its stock comes back and the list no longer shows it', async () => {
    const { page } = browser;
    await page.setViewportSize(SIZES[0]);
    const unlock = { 'X-Retail-Unlock-Code': DEMO_UNLOCK_CODE };
    const before = await attaStock(page);
    const body = {
      clientId: 'e2e-retail-atta',
      items: [{ name: 'Kesar Gold Chakki Atta', size: '1 kg', qty: 2, priceRupees: 62, inventoryItemId: ATTA }],
      paymentMethod: 'CASH',
      totalRupees: 124,
      gstRupees: 0,
    };
    expect((await shopFetch(page, '/api/v1/shop/retail-invoices', { method: 'POST', body, headers: unlock })).status).toBe(201);
    expect(await attaStock(page)).toBe(before - 2);
    const bill = (await shopFetch(page, '/api/v1/shop/retail-invoices/e2e-retail-atta', { headers: unlock })).json.data as { billNumber: string };

    await page.goto('/shop/b/_/invoices');
    await page.getByRole('button', { name: /Search…/ }).waitFor({ timeout: 30_000 });
    await unlockRetailBills(page);
    // The unlock lives in this page's memory: the retail list is opened from the sidebar, not loaded anew.
    await page.getByRole('link', { name: 'Retail invoices' }).first().click();
    await page.getByRole('heading', { name: 'Retail invoices' }).waitFor({ timeout: 30_000 });
    const row = page.getByTestId('bill-row').filter({ hasText: bill.billNumber });
    await row.waitFor({ timeout: 30_000 });
    await row.getByRole('checkbox', { name: `Select ${bill.billNumber}` }).check();
    await page.getByTestId('selection-bar').getByText('1 selected').waitFor();
    await page.getByTestId('selection-bar').getByRole('button', { name: 'Delete permanently' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByText('Permanently delete retail invoice?').waitFor();
    const confirm = dialog.getByRole('button', { name: 'Delete 1 bill' });
    await dialog.getByLabel('Type confirm').fill('confirmed');
    expect(await confirm.isDisabled()).toBe(true);
    await dialog.getByLabel('Type confirm').fill('Confirm ');
    expect(await confirm.isEnabled()).toBe(true);
    await photograph(page, 'retail-delete-confirm');
    await confirm.click();
    await page.getByText('1 retail invoice deleted').first().waitFor({ timeout: 15_000 });
    await row.waitFor({ state: 'detached', timeout: 15_000 });
    await photograph(page, 'retail-list-after-delete');

    const deletes = (await cloud.requests()).filter((r) => r.method === 'POST' && r.path === '/api/v1/shop/retail-invoices/bulk-delete');
    expect(deletes).toHaveLength(1);
    expect(await attaStock(page)).toBe(before);
    const gone = await pageFetch(page, '/api/v1/shop/retail-invoices/e2e-retail-atta', { method: 'GET', headers: { ...SHOP_HEADERS, ...unlock } });
    expect(gone.ok ? gone.status : 404).toBe(404);
  }, 240_000);
});
