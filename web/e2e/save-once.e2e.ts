// A bill is saved once however the line behaves: a POST whose reply is lost after the stand-in
// stored it, sent again with its key, replays the first answer; a trading customer over the TCS
// threshold is asked about TCS first; a hold resumed in two tabs is billed in one; the owner's
// edit keeps the bill's number and moves the stock by the difference; a bill shipped by courier
// is checked before it is sent and goes out with the owner's own date and sequence. Photographed
// at both counter window sizes (e2e/output/).
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import type { Dialog, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn, type LoggedRequest } from './harness/cloud';
import { DEMO_CASHIER, DEMO_OWNER, DEMO_SHOP } from './harness/demo';
import { pageFetch, postJson } from './harness/pageFetch';

const OUTPUT = path.resolve(__dirname, 'output');
const SIZES = [
  { width: 1280, height: 800 },
  { width: 1024, height: 680 },
] as const;
const TAX_INVOICES = '/api/v1/shop/tax-invoices';
const RAVI_TRADERS_MOBILE = '9829012345';
const ATTA = 'demo-item-01-kesar-gold-chakki-atta-1kg';
const SHOP_HEADERS = { 'Content-Type': 'application/json', 'X-Organization-Id': DEMO_SHOP.id, 'X-Branch-Id': DEMO_SHOP.mainBranchId };

let cloud: CloudStandIn;
let browser: BrowserSession;

beforeAll(async () => {
  mkdirSync(OUTPUT, { recursive: true });
  cloud = await CloudStandIn.start();
  browser = await openBrowser(cloud);
  // Every toast's title the page showed, however briefly: a toast lasts a few seconds.
  await browser.context.addInitScript(() => {
    const seen: string[] = [];
    (window as unknown as { kxToasts: string[] }).kxToasts = seen;
    new MutationObserver(() => {
      for (const item of document.querySelectorAll('ol > li[role="status"], ol > li[role="alert"]')) {
        const title = item.querySelector('div > div')?.textContent ?? '';
        if (title && !seen.includes(title)) seen.push(title);
      }
    }).observe(document, { subtree: true, childList: true });
  });
  const { page } = browser;
  await page.setViewportSize(SIZES[0]);
  await page.goto('/login');
  await page.evaluate(() => localStorage.clear());
  const signIn = await postJson(page, '/api/v1/auth/login', { email: DEMO_CASHIER.email, password: DEMO_CASHIER.password });
  expect(signIn.ok && signIn.status).toBe(200);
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

/** The full view asks at save whether to apply an offer the bill qualifies for: this bill takes none. */
async function billWithoutOffer(page: Page): Promise<void> {
  const asked = page.getByRole('dialog', { name: 'Apply this offer?' });
  if (!(await asked.waitFor({ timeout: 5_000 }).then(() => true, () => false))) return;
  await asked.getByLabel('No offer — bill without promotion').check();
  await asked.getByRole('button', { name: 'Apply selection' }).click();
}

async function openNewBill(page: Page, query = ''): Promise<void> {
  await page.goto(`/shop/b/_/invoices/new?mode=full${query}`);
  await page.waitForLoadState('networkidle');
  await page.getByRole('button', { name: 'Checkout', exact: true }).waitFor({ timeout: 30_000 });
}

async function addManualLine(page: Page, name: string, rate: string): Promise<void> {
  await page.getByLabel('Item name').fill(name);
  await page.getByLabel('Rate').fill(rate);
  await page.getByRole('button', { name: 'Add', exact: true }).click();
}

/** Opens the checkout pane and takes the whole amount in cash. */
async function payCash(page: Page, rupees: string): Promise<void> {
  await page.getByRole('button', { name: 'Checkout', exact: true }).click();
  await page.getByRole('button', { name: 'Cash', exact: true }).click();
  // Quick cash is remembered between bills: the cash field shows with it off.
  const received = page.getByLabel('Cash received (₹)');
  if (!(await received.isVisible())) await page.getByRole('switch', { name: 'Quick cash' }).click();
  await received.fill(rupees);
}

const toastsSeen = (page: Page): Promise<string[]> => page.evaluate(() => (window as unknown as { kxToasts?: string[] }).kxToasts ?? []);

const savePosts = async (since: number): Promise<LoggedRequest[]> =>
  (await cloud.requests(since)).filter((r) => r.method === 'POST' && r.path === TAX_INVOICES);

async function lastSeq(): Promise<number> {
  const all = await cloud.requests();
  return all.length > 0 ? all[all.length - 1]!.seq : 0;
}

async function shopFetch(page: Page, urlPath: string, init: { method?: string; body?: unknown } = {}) {
  const answer = await pageFetch(page, urlPath, {
    method: init.method ?? 'GET',
    headers: SHOP_HEADERS,
    body: init.body === undefined ? undefined : JSON.stringify(init.body),
  });
  if (!answer.ok) throw new Error(answer.error);
  return answer as { status: number; json: { data: Record<string, unknown> } };
}

async function attaStock(page: Page): Promise<number> {
  const rows = (await shopFetch(page, '/api/v1/shop/inventory')).json.data as unknown as { id: string; quantity: number }[];
  return rows.find((row) => row.id === ATTA)!.quantity;
}

/** Whether the stand-in holds a bill under this client identifier (its identifier there). */
async function billsWithKey(page: Page, key: string): Promise<number> {
  const answer = await pageFetch(page, `${TAX_INVOICES}/${encodeURIComponent(key)}`, { headers: SHOP_HEADERS });
  expect(answer.ok).toBe(true);
  return answer.ok && answer.status === 200 ? 1 : 0;
}

describe('saving a bill exactly once', () => {
  it('keeps the bill when the reply is lost, and the second Save replays the stored bill under the same key', async () => {
    const { page } = browser;
    await openNewBill(page);
    await addManualLine(page, 'Soap', '118');
    await payCash(page, '200');
    const since = await lastSeq();
    await cloud.addRule({ path: TAX_INVOICES, method: 'POST', drop: 'after', times: 1 });

    await page.getByRole('button', { name: 'Save only · F8' }).click();
    await page.getByText('Failed to save invoice').first().waitFor({ timeout: 30_000 });
    await photograph(page, 'save-once-failed');
    expect(await page.getByTestId('cart-line').count()).toBe(1);

    await page.getByRole('button', { name: 'Save only · F8' }).click();
    const banner = await page.getByText(/^Bill saved — .+$/).first();
    await banner.waitFor({ timeout: 30_000 });
    await photograph(page, 'save-once-saved');

    const posts = await savePosts(since);
    expect(posts).toHaveLength(2);
    const [first, second] = posts as [LoggedRequest, LoggedRequest];
    const key = first.headers['idempotency-key']!;
    expect(key).toBeTruthy();
    expect(second.headers['idempotency-key']).toBe(key);
    expect(first.dropped).toBe(true);
    expect(second.status).toBeGreaterThanOrEqual(200);
    expect(second.status).toBeLessThan(300);
  });

  it("asks about TCS on Ravi Traders' ₹1,50,000 bill: No stores nothing, Yes stores it under the same key", async () => {
    const { page } = browser;
    await openNewBill(page);
    await addManualLine(page, 'Gold coin', '150000');
    await page.locator('#customer-mobile').fill(RAVI_TRADERS_MOBILE);
    await page.getByTestId('linked-customer').filter({ hasText: 'Ravi Traders' }).waitFor({ timeout: 15_000 });
    await payCash(page, '150000');
    const since = await lastSeq();

    const asked: string[] = [];
    const answer = (accept: boolean) => (dialog: Dialog) => {
      asked.push(dialog.message());
      void (accept ? dialog.accept() : dialog.dismiss());
    };
    const decline = answer(false);
    page.once('dialog', decline);
    await page.getByRole('button', { name: 'Save only · F8' }).click();
    await billWithoutOffer(page);
    await expect.poll(() => asked.length, { timeout: 30_000 }).toBe(1);
    expect(asked[0]).toBe(
      'TCS u/s 206C(1H) (Sale of goods) for Ravi Traders:\n\nTaxable: ₹1,00,000 · TCS 0.1%: ₹100\n\nBooks accrual only — invoice total is unchanged. Record TCS in books?',
    );
    await page.waitForTimeout(500);
    expect(await page.getByTestId('cart-line').count()).toBe(1);
    // The question is the browser's own yes/no box, outside the page: this is the bill it left.
    await photograph(page, 'save-once-tcs-declined');
    const key = (await savePosts(since))[0]!.headers['idempotency-key']!;
    expect(await billsWithKey(page, key)).toBe(0);

    page.once('dialog', answer(true));
    await page.getByRole('button', { name: 'Save only · F8' }).click();
    await billWithoutOffer(page);
    await page.getByText(/^Bill saved — .+$/).first().waitFor({ timeout: 30_000 });
    const posts = await savePosts(since);
    expect(posts.map((p) => p.headers['idempotency-key'])).toEqual([key, key, key]);
    expect(JSON.parse(posts[2]!.body)).toMatchObject({ confirmTcs: true });
    expect(await billsWithKey(page, key)).toBe(1);
  });

  it('holds a bill and lets only the first of two tabs resume it', async () => {
    const { page, context } = browser;
    await openNewBill(page);
    await addManualLine(page, 'Mustard oil', '150');
    // The full view holds with the hold key (the counter view has a Hold button beside its pay keys).
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await page.keyboard.press('F3');
    const toast = page.getByText(/^Hold #\d+$/).first();
    await toast.waitFor({ timeout: 30_000 });
    const title = (await toast.textContent())!;
    await expect.poll(() => page.getByTestId('cart-line').count()).toBe(0);

    const other = await context.newPage();
    await other.setViewportSize(SIZES[0]);
    await openNewBill(other);
    const cardIn = async (tab: Page) => {
      await tab.getByRole('button', { name: /^Held bills \(\d+\)$/ }).click();
      const card = tab.getByTestId('held-bill-card').filter({ hasText: title });
      await card.waitFor({ timeout: 15_000 });
      return card;
    };
    const first = await cardIn(page);
    const second = await cardIn(other);
    await photograph(other, 'save-once-held');

    await first.getByRole('button', { name: 'Resume' }).click();
    await expect.poll(() => page.getByTestId('cart-line').count(), { timeout: 15_000 }).toBe(1);
    await second.getByRole('button', { name: 'Resume' }).click();
    await other.getByText('Failed to resume held bill').first().waitFor({ timeout: 15_000 });
    expect(await other.getByTestId('cart-line').count()).toBe(0);
    await photograph(other, 'save-once-resume-refused');
    await other.close();
  });

  it("lets the owner edit a saved bill: the same number, the stock moved by the difference", async () => {
    const { page } = browser;
    await page.goto('/login');
    await page.evaluate(() => localStorage.clear());
    const signIn = await postJson(page, '/api/v1/auth/login', { email: DEMO_OWNER.email, password: DEMO_OWNER.password });
    expect(signIn.ok && signIn.status).toBe(200);
    const before = await attaStock(page);
    const saved = await shopFetch(page, TAX_INVOICES, {
      method: 'POST',
      body: {
        clientId: 'e2e-edit-atta',
        customerName: 'Asha Rao',
        customerPhone: '9812345678',
        paymentMethod: 'CASH',
        totalRupees: 186,
        gstRupees: 0,
        items: [{ name: 'Kesar Gold Chakki Atta', size: '1 kg', qty: 3, priceRupees: 62, inventoryItemId: ATTA }],
      },
    });
    expect(saved.status).toBe(201);
    const { id, billNumber } = saved.json.data as { id: string; billNumber: string };
    expect(await attaStock(page)).toBe(before - 3);

    const since = await lastSeq();
    // The owner opens on all branches: the bill is edited at its own.
    await page.goto(`/shop/b/${DEMO_SHOP.mainBranchId}/invoices/new?mode=full&edit=${encodeURIComponent(id)}`);
    await page.getByText(`Editing bill ${billNumber} — save updates the same invoice number.`).waitFor({ timeout: 30_000 });
    await expect.poll(() => page.getByTestId('cart-line').count(), { timeout: 15_000 }).toBe(1);
    const more = page.getByRole('button', { name: 'One more Kesar Gold Chakki Atta' });
    await more.click();
    await more.click();
    await expect.poll(() => page.getByTestId('line-qty').first().textContent(), { timeout: 15_000 }).toBe('5');
    await photograph(page, 'save-once-editing');
    await payCash(page, '310');
    await page.getByRole('button', { name: 'Save only · F8' }).click();
    await billWithoutOffer(page);
    await page.getByText(`Bill saved — ${billNumber}`).first().waitFor({ timeout: 30_000 });
    await photograph(page, 'save-once-edited');
    await expect.poll(() => toastsSeen(page)).toContain(`Invoice ${billNumber} saved`);

    const patches = (await cloud.requests(since)).filter((r) => r.method === 'PATCH' && r.path.startsWith(`${TAX_INVOICES}/`));
    expect(patches).toHaveLength(1);
    const patchBody = JSON.parse(patches[0]!.body) as Record<string, unknown>;
    for (const key of ['clientId', 'idempotencyKey', 'courierShipment', 'billSequence']) expect(patchBody).not.toHaveProperty(key);
    expect((await savePosts(since)).length).toBe(0);
    const stored = (await shopFetch(page, `${TAX_INVOICES}/${encodeURIComponent(id)}`)).json.data as { billNumber: string; items: { qty: number }[] };
    expect(stored.billNumber).toBe(billNumber);
    expect(stored.items.map((line) => line.qty)).toEqual([5]);
    expect(await attaStock(page)).toBe(before - 5);
  });

  it("checks a courier bill before it is sent and sends it with the owner's own date and sequence", async () => {
    const { page } = browser;
    // Signed in as the owner by the case above; courier tracking on, with its presets.
    const switched = await shopFetch(page, '/api/v1/organizations', {
      method: 'PATCH',
      body: {
        settings: {
          modules: { deliveries: true },
          deliveries: { courierTrackingEnabled: true, deliveryServices: ['Speed Post'], orderSources: ['WhatsApp', 'Walk-in'], courierServices: ['Blue Dart'] },
        },
      },
    });
    expect(switched.status).toBe(200);
    await page.goto(`/shop/b/${DEMO_SHOP.mainBranchId}/invoices/new?mode=full`);
    await page.getByRole('button', { name: 'Checkout', exact: true }).waitFor({ timeout: 30_000 });
    await addManualLine(page, 'Parcel soap', '118');
    await page.locator('#customer-name').fill('Meena Joshi');
    await page.locator('#customer-mobile').fill('9876501234');
    await page.getByRole('switch', { name: 'Ship by courier' }).click();
    await page.getByLabel('Ship-to address').fill('4 Station Road, Ajmer');
    await page.getByLabel('PIN code').fill('30500');
    await page.getByLabel('Delivery service *').fill('Speed Post');
    await page.getByLabel('Order source *').fill('WhatsApp');
    await page.getByLabel('Sequence number (optional)').fill('777');
    await page.getByLabel('Bill date & time').click();
    await page.locator('[role="gridcell"] button').filter({ hasText: /^1$/ }).first().click();
    await payCash(page, '200');
    const since = await lastSeq();

    await page.getByRole('button', { name: 'Save only · F8' }).click();
    await billWithoutOffer(page);
    await page.getByText('PIN code must be 6 digits').first().waitFor({ timeout: 15_000 });
    await photograph(page, 'save-once-courier-refused');
    expect(await savePosts(since)).toHaveLength(0);

    await page.keyboard.press('Escape');
    await page.getByLabel('PIN code').fill('305001');
    await photograph(page, 'save-once-courier-owner');
    await page.getByRole('button', { name: 'Checkout', exact: true }).click();
    await page.getByRole('button', { name: 'Save only · F8' }).click();
    await billWithoutOffer(page);
    const banner = page.getByText(/^Bill saved — .+$/).first();
    await banner.waitFor({ timeout: 30_000 });
    const billNumber = ((await banner.textContent()) ?? '').replace(/^Bill saved — /, '');
    expect(billNumber).toMatch(/0*777$/);
    await expect.poll(() => toastsSeen(page)).toContain(`Invoice ${billNumber} saved`);
    await photograph(page, 'save-once-courier-saved');

    const posts = await savePosts(since);
    expect(posts).toHaveLength(1);
    const body = JSON.parse(posts[0]!.body) as Record<string, unknown>;
    expect(body).toMatchObject({
      billSequence: 777,
      deliveryAddress: '4 Station Road, Ajmer',
      courierShipment: { enabled: true, address: '4 Station Road, Ajmer', pinCode: '305001', deliveryService: 'Speed Post', orderSource: 'WhatsApp', courierService: null },
    });
    const issued = new Date(String(body.billIssuedAt));
    expect(issued.getDate()).toBe(1);
    const stored = (await shopFetch(page, `${TAX_INVOICES}/${encodeURIComponent(String(body.clientId))}`)).json.data as Record<string, unknown>;
    expect(stored).toMatchObject({ billNumber, courierShipment: { pinCode: '305001' } });
    expect(new Date(String(stored.createdAt)).getTime()).toBe(issued.getTime());
  });
});
