// The counter page in real Chromium against the cloud stand-in, as the demo cashier: a scanned
// line, F9 and the saved banner; both views and the checkout pane photographed at both counter
// window sizes (e2e/output/).
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn } from './harness/cloud';
import { DEMO_CASHIER, DEMO_SHOP } from './harness/demo';
import { postJson } from './harness/pageFetch';

const OUTPUT = path.resolve(__dirname, 'output');
const SIZES = [
  { width: 1280, height: 800 },
  { width: 1024, height: 680 },
] as const;
// Kesar Gold Chakki Atta 1 kg (₹62) and Toor Dal 1 kg (₹165) of the demo shop's Main Bazaar.
const ATTA = '8906104500014';
const DAL = '8906104500052';
// Assam Tea 250 g (₹145), reached by the demo offer "10% off tea".
const TEA = '8906104500243';
// Asha Rao: a yearly member with points, wallet money and a gift card.
const ASHA_MOBILE = '9812345678';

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

async function scan(page: Page, code: string): Promise<void> {
  const box = page.getByLabel('Scan or search');
  await box.fill(code);
  await box.press('Enter');
}

const invoicePosts = async () => (await cloud.requests()).filter((r) => r.method === 'POST' && r.path === '/api/v1/shop/tax-invoices');

describe('the counter page', () => {
  it('scans, takes F9 and shows the saved bill; both views and the checkout pane', async () => {
    const { page } = browser;
    await page.setViewportSize(SIZES[0]);
    await page.goto('/login');
    await page.evaluate(() => localStorage.clear());
    const signIn = await postJson(page, '/api/v1/auth/login', { email: DEMO_CASHIER.email, password: DEMO_CASHIER.password });
    expect(signIn.ok && signIn.status).toBe(200);

    await page.goto('/shop/b/_/invoices/new?mode=counter');
    await page.waitForLoadState('networkidle');
    await page.getByRole('heading', { name: 'Counter', exact: true }).waitFor({ timeout: 30_000 });
    await page.getByText('Fast scan billing').waitFor();
    await scan(page, ATTA);
    await scan(page, DAL);
    await scan(page, ATTA);
    await page.getByTestId('cart-line').nth(1).waitFor();
    expect(await page.getByTestId('line-qty').allTextContents()).toEqual(['2', '1']);
    // A save waits for the offers' answer for these lines.
    await page.getByText('No offer applies to these items.').waitFor({ timeout: 10_000 });
    await photograph(page, 'counter-view');

    await page.keyboard.press('F9');
    const banner = page.getByText(/^Bill saved — .+$/);
    await banner.waitFor({ timeout: 30_000 });
    const saved = (await banner.textContent())!.replace('Bill saved — ', '');
    expect(saved).not.toBe('');
    expect(await page.getByTestId('cart-line').count()).toBe(0);
    const savedBill = page.getByRole('region', { name: 'Saved bill' });
    for (const name of ['Next bill', 'WhatsApp', 'Download PDF', 'Return / exchange', 'Open invoice']) {
      await savedBill.getByRole('button', { name, exact: true }).waitFor();
    }
    // The receipt went through the browser's print; headless Chromium signals no end, yet the notice clears.
    await page.getByText('Printing bill…').waitFor({ state: 'hidden', timeout: 10_000 });
    await photograph(page, 'counter-saved-banner');
    const posts = await invoicePosts();
    expect(posts).toHaveLength(1);
    expect(await page.evaluate(() => localStorage.getItem('tessaron:invoice-billing-view'))).toBe('counter');

    // The full view, a line, and Enter on the empty scan box opens the checkout pane.
    await page.getByRole('button', { name: 'Next bill' }).click();
    await page.getByRole('button', { name: 'Full invoice' }).click();
    await page.getByRole('heading', { name: 'New invoice' }).waitFor();
    await scan(page, DAL);
    await page.getByTestId('cart-line').first().waitFor();
    await photograph(page, 'full-view');
    await page.getByRole('button', { name: 'Preview bill' }).click();
    const previewDialog = page.getByRole('dialog', { name: 'Bill preview' });
    await previewDialog.getByText('Draft bill — same as print layout').waitFor();
    await previewDialog.getByText('Toor Dal').first().waitFor();
    // The draft carries the number the bill will get.
    await previewDialog.getByText(/SS\/\d{2}-\d{2}\/\d+/).first().waitFor({ timeout: 10_000 });
    await photograph(page, 'bill-preview');
    await page.keyboard.press('Escape');
    await previewDialog.waitFor({ state: 'hidden' });
    await page.getByLabel('Scan or search').press('Enter');
    const pane = page.getByRole('dialog', { name: 'Checkout' });
    await pane.waitFor();
    await pane.getByRole('button', { name: /^Save & print · ₹/ }).waitFor();
    // Toor Dal is a 5 % item: its GST shows in the pane at its own rate.
    const taxRows = pane.getByRole('region', { name: 'Discount & tax' });
    await taxRows.getByText('CGST 2.5%').waitFor();
    await taxRows.getByText('SGST 2.5%').waitFor();
    await photograph(page, 'checkout-pane');
    await page.keyboard.press('Escape');
    await pane.waitFor({ state: 'hidden' });
    expect(await page.evaluate(() => localStorage.getItem('tessaron:invoice-billing-view'))).toBe('full');
    expect(await invoicePosts()).toHaveLength(1);

    // A store discount chosen in the pane is what the saved bill carries.
    await page.getByLabel('Scan or search').press('Enter');
    await pane.waitFor();
    await pane.getByRole('button', { name: '%', exact: true }).click();
    await pane.getByLabel('Store discount').fill('10');
    await pane.getByText('Store discount (10%)').first().waitFor();
    await photograph(page, 'checkout-pane-discount');
    await pane.getByRole('button', { name: 'Save only · F8' }).click();
    await page.getByText(/^Bill saved — .+$/).waitFor({ timeout: 30_000 });
    const [, second] = await invoicePosts();
    const body = JSON.parse(second?.body ?? '{}') as Record<string, unknown>;
    expect(body.discountPercent).toBe(10);
    expect(Number(body.gstRupees)).toBeGreaterThan(0);

    // The recent-bills menu names what each bill held: the counter bill had 2 atta and 1 dal.
    await page.getByRole('button', { name: 'Recent invoices' }).click();
    await page.getByText('3 pcs · 2 lines').first().waitFor({ timeout: 10_000 });
    await page.getByText(/Kesar Gold Chakki Atta.* ×2, Toor Dal.* ×1/).first().waitFor();
    await photograph(page, 'recent-bills-menu');
  });

  it('gives the offer, the member\'s discount and the customer\'s points, wallet and gift card on the bill', async () => {
    const { page } = browser;
    await page.setViewportSize(SIZES[0]);
    await page.goto('/login');
    const signIn = await postJson(page, '/api/v1/auth/login', { email: DEMO_CASHIER.email, password: DEMO_CASHIER.password });
    expect(signIn.ok && signIn.status).toBe(200);
    await page.goto('/shop/b/_/invoices/new?mode=counter');
    await page.getByRole('heading', { name: 'Counter', exact: true }).waitFor({ timeout: 30_000 });
    await scan(page, TEA);
    await page.getByTestId('cart-line').first().waitFor();
    // The counter view takes the one offer that applies by itself.
    await page.getByTestId('counter-bill').getByText('Less Offer (10% off tea)').first().waitFor({ timeout: 10_000 });

    await page.getByLabel('Mobile').fill(ASHA_MOBILE);
    await page.getByRole('button', { name: '250 pts' }).waitFor({ timeout: 10_000 });
    await page.getByRole('button', { name: '1 gift card' }).waitFor();
    await page.getByText(/#\S+ — member discount on this bill$/).waitFor();
    await page.getByTestId('counter-bill').getByText(/^Membership discount · /).waitFor({ timeout: 10_000 });

    await page.getByRole('button', { name: '250 pts' }).click();
    await page.getByText('Balance: 250 pts ≈ ₹125.00 at full balance').waitFor();
    await page.getByLabel('Points to redeem').fill('10');
    await page.getByRole('button', { name: 'Apply points' }).click();
    await page.getByRole('button', { name: '250 pts (−10 used)' }).waitFor();
    await page.getByRole('button', { name: /^₹500\.00/ }).click();
    await page.getByLabel('Amount (₹)').fill('20');
    await page.getByRole('button', { name: 'Apply wallet payment' }).click();
    await page.getByTestId('counter-bill').getByText('Wallet', { exact: true }).first().waitFor();
    // The points' value comes from the cloud's quote of the bill, asked a moment after the change.
    await page.waitForResponse((r) => r.url().includes('/api/v1/shop/invoices/quote') && (r.request().postData() ?? '').includes('"walletPaymentRupees":20'));
    await page.waitForTimeout(300);
    await photograph(page, 'counter-benefits');

    const before = (await invoicePosts()).length;
    await page.keyboard.press('F9');
    await page.getByText(/^Bill saved — .+$/).waitFor({ timeout: 30_000 });
    const posts = await invoicePosts();
    expect(posts).toHaveLength(before + 1);
    const body = JSON.parse(posts.at(-1)?.body ?? '{}') as Record<string, unknown>;
    expect(body).toMatchObject({ customerId: 'demo-cust-asha-rao', selectedOfferId: 'demo-offer-tea-10', walletPaymentRupees: 20 });
    const pricing = body.pricingJson as Record<string, unknown>;
    // ₹145 less 10 % and the member's 5 %, with 5 % GST, is ₹130. The points go with the bill
    // exactly when their value came off it: never kept by a customer who paid less.
    // The cloud's quote agrees with the counter, so the 10 points (₹5) go with the bill.
    expect(body.loyaltyRedeemPoints).toBe(10);
    expect(Number(pricing.loyaltyRedeemValueRupees)).toBe(5);
    expect(Number(pricing.offerDiscountRupees)).toBeCloseTo(14.5, 2);
    expect(Number(pricing.membershipDiscountRupees)).toBeGreaterThan(0);

    // The full view shows the same in its checkout pane.
    await page.getByRole('button', { name: 'Next bill' }).click();
    await page.getByRole('button', { name: 'Full invoice' }).click();
    await page.getByRole('heading', { name: 'New invoice' }).waitFor();
    await scan(page, TEA);
    await page.getByTestId('cart-line').first().waitFor();
    // The full view takes the customer on its full form: "Customer" and "Phone".
    await page.getByLabel('Phone').fill(ASHA_MOBILE);
    await page.getByTestId('linked-customer').getByText(`Asha Rao · ${ASHA_MOBILE}`).waitFor({ timeout: 10_000 });
    await page.getByRole('button', { name: 'Checkout' }).click();
    const pane = page.getByRole('dialog', { name: 'Checkout' });
    // Her balance now counts the 10 points the first bill took.
    await pane.getByRole('button', { name: /^\d+ pts$/ }).waitFor({ timeout: 10_000 });
    await pane.getByText('Less Offer (10% off tea)').waitFor({ timeout: 10_000 });
    await pane.getByRole('button', { name: 'Review offer' }).waitFor();
    await pane.getByText(/member discount on this bill$/).waitFor();
    await photograph(page, 'checkout-pane-benefits');
    await page.keyboard.press('Escape');
  });

  it('collects a Card bill on the card machine the shop configured, then saves it as Card with the reference', async () => {
    const written = await cloud.request('POST', '/_test/shop/records', {
      orgId: DEMO_SHOP.id,
      shopSettings: { taxInvoice: { paymentTerminal: { enabled: true, provider: 'generic_bridge', bridgeUrl: 'https://127.0.0.1:9/bridge' } } },
    });
    expect(written.status).toBe(201);
    const { page } = browser;
    await page.setViewportSize(SIZES[0]);
    await page.goto('/login');
    const signIn = await postJson(page, '/api/v1/auth/login', { email: DEMO_CASHIER.email, password: DEMO_CASHIER.password });
    expect(signIn.ok && signIn.status).toBe(200);
    // A new bill of its own: the last test's bill, left open, would come back as the draft.
    await page.evaluate((orgId) => localStorage.removeItem(`shop-invoice-draft:${orgId}`), DEMO_SHOP.id);
    await page.goto('/shop/b/_/invoices/new?mode=counter');
    await page.getByRole('heading', { name: 'Counter', exact: true }).waitFor({ timeout: 30_000 });
    await scan(page, DAL);
    await page.getByTestId('cart-line').first().waitFor();
    await page.getByText('No offer applies to these items.').waitFor({ timeout: 10_000 });

    const before = (await invoicePosts()).length;
    await page.getByRole('group', { name: 'Pay' }).locator('[data-method="CARD"]').click();
    // The stand-in's machine answers IN_QUEUE once, then COMPLETED: the counter waits on it.
    await page.getByText('Waiting for card machine…').waitFor({ timeout: 10_000 });
    await page.getByText(/ — waiting on machine…$/).waitFor({ timeout: 10_000 });
    // The wait shows under the pay buttons, below the fold of the smaller window.
    for (const size of SIZES) {
      await page.setViewportSize(size);
      await page.getByTestId('terminal-waiting').scrollIntoViewIfNeeded();
      await page.screenshot({ path: path.join(OUTPUT, `counter-card-machine-${size.width}x${size.height}.png`) });
    }
    await page.setViewportSize(SIZES[0]);
    expect(await invoicePosts()).toHaveLength(before);

    await page.getByText(/^Bill saved — .+$/).waitFor({ timeout: 40_000 });
    const posts = await invoicePosts();
    expect(posts).toHaveLength(before + 1);
    const body = JSON.parse(posts.at(-1)?.body ?? '{}') as Record<string, unknown>;
    expect(body.paymentMethod).toBe('CARD');
    const terminalPayment = body.terminalPayment as Record<string, unknown>;
    expect(typeof terminalPayment.reference).toBe('string');
    expect(terminalPayment.reference).not.toBe('');
    const requests = (await cloud.requests()).filter((r) => r.path === '/api/v1/shop/payment-terminal/request');
    expect(requests).toHaveLength(1);
    expect(JSON.parse(requests[0]?.body ?? '{}')).toEqual({ amountPaise: String(Math.round(Number(body.totalRupees) * 100)) });
    await photograph(page, 'counter-card-saved');
  }, 90_000);
});
