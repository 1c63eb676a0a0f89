// Taking the money at the counter in real Chromium against the cloud stand-in, as the demo
// cashier at Main Bazaar: Asha Rao's gift card, wallet and points, cash counted with "Exact" and
// its change, the counter's own choice between two offers, and a cash + card split. The tender
// panel is photographed at both counter window sizes (e2e/output/).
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
// Main Bazaar's stock: Assam Tea 250 g ₹145 (the demo's "10% off tea"), Toor Dal 1 kg ₹165,
// Mustard Oil 1 L ₹185, Chakki Atta 1 kg ₹62, Fresh Curd ₹45, Poha ₹40, Besan ₹60; all at 5 % GST.
const TEA = '8906104500243';
const DAL = '8906104500052';
const MUSTARD_OIL = '8906104500083';
const ATTA = '8906104500014';
const CURD = '8906104500168';
const POHA = '8906104500120';
const BESAN = '8906104500106';
const ASHA_MOBILE = '9812345678';
const ASHA_GIFT_CARD = 'SSGC-2025-4321';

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

async function scan(page: Page, ...codes: string[]): Promise<void> {
  const box = page.getByLabel('Scan or search');
  for (const code of codes) {
    await box.fill(code);
    await box.press('Enter');
  }
}

/** The counter view with an empty bill, signed in as the demo cashier; quick cash as asked. */
async function openCounter(page: Page, quickCash = true): Promise<void> {
  await page.setViewportSize(SIZES[0]);
  await page.goto('/login');
  const signIn = await postJson(page, '/api/v1/auth/login', { email: DEMO_CASHIER.email, password: DEMO_CASHIER.password });
  expect(signIn.ok && signIn.status).toBe(200);
  await page.evaluate(
    ({ orgId, quick }) => {
      localStorage.removeItem(`shop-invoice-draft:${orgId}`);
      localStorage.setItem('tessaron:counter:quick-cash', String(quick));
      localStorage.setItem('tessaron:invoice-billing-view', 'counter');
    },
    { orgId: DEMO_SHOP.id, quick: quickCash },
  );
  await page.goto('/shop/b/_/invoices/new?mode=counter');
  await page.getByRole('heading', { name: 'Counter', exact: true }).waitFor({ timeout: 30_000 });
}

/** Asha Rao on the bill, her benefits shown. */
async function linkAsha(page: Page): Promise<void> {
  await page.getByLabel('Mobile').fill(ASHA_MOBILE);
  await page.getByRole('button', { name: /^\d+ pts/ }).waitFor({ timeout: 10_000 });
}

/** The counter view's "Payable" in rupees. */
const payable = async (page: Page) => Number(((await page.getByTestId('counter-payable').textContent()) ?? '').replace(/[^\d.]/g, ''));

/** The cloud's quote of a bill whose body holds `bodyHas`: asked for before the change that brings it. */
function quoted(page: Page, bodyHas: string): Promise<unknown> {
  return page.waitForResponse((r) => r.url().includes('/api/v1/shop/invoices/quote') && (r.request().postData() ?? '').includes(bodyHas), {
    timeout: 15_000,
  });
}

async function savedBody(before: number): Promise<Record<string, unknown>> {
  const posts = (await cloud.requests()).filter((r) => r.method === 'POST' && r.path === '/api/v1/shop/tax-invoices');
  expect(posts).toHaveLength(before + 1);
  return JSON.parse(posts.at(-1)?.body ?? '{}') as Record<string, unknown>;
}

const postCount = async () => (await cloud.requests()).filter((r) => r.method === 'POST' && r.path === '/api/v1/shop/tax-invoices').length;

async function openGiftCardSheet(page: Page): Promise<void> {
  await page.getByRole('button', { name: /^1 gift card/ }).click();
  await page.getByRole('heading', { name: 'Redeem gift card' }).waitFor();
  await page.getByLabel('Gift card code').fill(ASHA_GIFT_CARD.toLowerCase());
  await page.getByRole('button', { name: 'Lookup' }).click();
}

describe('taking the money at the counter', () => {
  it('redeems Asha Rao\'s gift card ending 4321: the bill saves with its code and the card pays for it', async () => {
    const { page } = browser;
    await openCounter(page);
    await scan(page, DAL);
    await page.getByTestId('cart-line').first().waitFor();
    await linkAsha(page);
    await openGiftCardSheet(page);
    await page.getByText('Card ···4321 — ₹1,000.00 available').waitFor({ timeout: 10_000 });
    // The code field upper-cases what is typed.
    expect(await page.getByLabel('Gift card code').inputValue()).toBe(ASHA_GIFT_CARD);
    await photograph(page, 'counter-gift-card');
    const quote = quoted(page, `"giftCardCode":"${ASHA_GIFT_CARD}"`);
    await page.getByRole('button', { name: 'Apply gift card' }).click();
    await quote;
    // The card covers the whole bill: nothing is left to collect.
    await expect.poll(() => payable(page), { timeout: 10_000 }).toBe(0);

    const before = await postCount();
    await page.keyboard.press('F9');
    await page.getByText(/^Bill saved — .+$/).waitFor({ timeout: 30_000 });
    const body = await savedBody(before);
    expect(body).toMatchObject({ customerId: 'demo-cust-asha-rao', giftCardCode: ASHA_GIFT_CARD, paymentMethod: 'CASH' });
    const total = Number(body.totalRupees);
    expect(total).toBeGreaterThan(0);

    // The next look-up finds the card less what the bill took.
    await page.getByRole('button', { name: 'Next bill' }).click();
    await scan(page, DAL);
    await page.getByTestId('cart-line').first().waitFor();
    await linkAsha(page);
    await openGiftCardSheet(page);
    const left = (1000 - total).toLocaleString('en-IN', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
    await page.getByText(`Card ···4321 — ₹${left} available`).waitFor({ timeout: 10_000 });
    await page.keyboard.press('Escape');
  });

  it('takes the whole bill from the wallet with "Use max" and saves it with nothing to collect', async () => {
    const { page } = browser;
    await openCounter(page);
    await scan(page, TEA);
    await page.getByTestId('counter-bill').getByText('Less Offer (10% off tea)').first().waitFor({ timeout: 10_000 });
    await linkAsha(page);
    await page.getByTestId('counter-bill').getByText(/^Membership discount · /).waitFor({ timeout: 10_000 });
    await expect.poll(() => payable(page), { timeout: 10_000 }).toBe(130);
    await page.getByRole('button', { name: /^₹\d[\d,]*\.\d\d/ }).click();
    await page.getByRole('heading', { name: 'Pay from wallet' }).waitFor();
    await page.getByRole('button', { name: 'Use max' }).click();
    expect(await page.getByLabel('Amount (₹)').inputValue()).toBe('130');
    await page.getByRole('button', { name: 'Apply wallet payment' }).click();
    await expect.poll(() => payable(page), { timeout: 10_000 }).toBe(0);
    await photograph(page, 'counter-wallet-whole-bill');

    const before = await postCount();
    await page.keyboard.press('F9');
    await page.getByText(/^Bill saved — .+$/).waitFor({ timeout: 30_000 });
    const body = await savedBody(before);
    // Paid in full from the wallet: no cash was counted and nothing is recorded as paid now.
    expect(body).toMatchObject({ walletPaymentRupees: 130, totalRupees: 130 });
    expect(body.paidRupees ?? null).toBeNull();
    expect(body.terminalPayment ?? null).toBeNull();
  });

  it('counts cash for ₹499.50 due: "Exact" takes ₹500 and the change is ₹0.50', async () => {
    const { page } = browser;
    await openCounter(page, false);
    // ₹502 of goods less the member's 5 %, with 5 % GST: ₹500.75, rounded down to ₹500.
    await scan(page, DAL, MUSTARD_OIL, ATTA, CURD, CURD);
    await page.getByTestId('cart-line').nth(3).waitFor();
    await linkAsha(page);
    await page.getByTestId('counter-bill').getByText(/^Membership discount · /).waitFor({ timeout: 10_000 });
    await expect.poll(() => payable(page), { timeout: 10_000 }).toBe(500);
    await page.getByRole('button', { name: '250 pts' }).click();
    await page.getByLabel('Points to redeem').fill('1');
    const quote = quoted(page, '"loyaltyRedeemPoints":1');
    await page.getByRole('button', { name: 'Apply points' }).click();
    await quote;
    await expect.poll(() => payable(page), { timeout: 10_000 }).toBe(499.5);

    // Quick cash is off: Cash asks for the cash received.
    await page.getByRole('group', { name: 'Pay' }).locator('[data-method="CASH"]').click();
    const dialog = page.getByRole('dialog', { name: 'Cash received' });
    await dialog.waitFor();
    await dialog.getByRole('button', { name: 'Print receipt' }).click();
    await dialog.getByText('Enter cash received — at least ₹499.50').waitFor();
    await dialog.getByLabel('Cash received (₹)').fill('400');
    await dialog.getByRole('button', { name: 'Print receipt' }).click();
    await dialog
      .getByText('Cash received is ₹400.00 but ₹499.50 is due (short ₹99.50). Use Udhaar for credit sales, or collect full cash.')
      .waitFor();
    expect(await dialog.getByTestId('change-to-return').textContent()).toBe('Short ₹99.50');
    await dialog.getByRole('button', { name: 'Exact', exact: true }).click();
    expect(await dialog.getByLabel('Cash received (₹)').inputValue()).toBe('500');
    expect(await dialog.getByTestId('change-to-return').textContent()).toBe('₹0.50');
    await photograph(page, 'counter-cash-exact');

    const before = await postCount();
    await dialog.getByRole('button', { name: 'Print receipt' }).click();
    await page.getByText(/^Bill saved — .+$/).waitFor({ timeout: 30_000 });
    const body = await savedBody(before);
    // The cash received is recorded as paid; the receipt shows the change.
    expect(body).toMatchObject({ paymentMethod: 'CASH', loyaltyRedeemPoints: 1, totalRupees: 499.5, paidRupees: 500 });
  });

  it('"Use all" redeems the whole points balance and leaves the quote\'s due', async () => {
    const { page } = browser;
    await openCounter(page);
    await scan(page, TEA);
    await page.getByTestId('counter-bill').getByText('Less Offer (10% off tea)').first().waitFor({ timeout: 10_000 });
    await linkAsha(page);
    await page.getByTestId('counter-bill').getByText(/^Membership discount · /).waitFor({ timeout: 10_000 });
    await page.getByRole('button', { name: '249 pts' }).click();
    await page.getByRole('button', { name: 'Use all' }).click();
    expect(await page.getByLabel('Points to redeem').inputValue()).toBe('249');
    const quote = quoted(page, '"loyaltyRedeemPoints":249');
    await page.getByRole('button', { name: 'Apply points' }).click();
    await page.getByRole('button', { name: '249 pts (−249 used)' }).waitFor();
    await quote;
    // The last bill took one of her 250 points: 249 at ₹0.50 are ₹124.50 off the ₹130 bill.
    await expect.poll(() => payable(page), { timeout: 10_000 }).toBe(5.5);

    const before = await postCount();
    await page.keyboard.press('F9');
    await page.getByText(/^Bill saved — .+$/).waitFor({ timeout: 30_000 });
    const body = await savedBody(before);
    expect(body).toMatchObject({ loyaltyRedeemPoints: 249, totalRupees: 5.5, paidRupees: 5.5 });
    expect(Number((body.pricingJson as Record<string, unknown>).loyaltyRedeemValueRupees)).toBe(124.5);
  });

  it('picks the ₹40 offer by itself on ₹100 of goods when a ₹100 offer would wipe the bill', async () => {
    const offers = (active: boolean) => [
      { id: 'e2e-offer-100', name: 'Flat ₹100 off', discountType: 'FIXED_AMOUNT', discountValue: 100, isActive: active, applyToAllBranches: true },
      { id: 'e2e-offer-40', name: 'Flat ₹40 off', discountType: 'FIXED_AMOUNT', discountValue: 40, isActive: active, applyToAllBranches: true },
    ];
    const written = await cloud.request('POST', '/_test/shop/records', { orgId: DEMO_SHOP.id, records: { offers: offers(true) } });
    expect(written.status).toBe(201);
    try {
      const { page } = browser;
      await openCounter(page);
      await scan(page, POHA, BESAN);
      await page.getByTestId('cart-line').nth(1).waitFor();
      const bill = page.getByTestId('counter-bill');
      await bill.getByText('Less Offer (Flat ₹40 off)').first().waitFor({ timeout: 10_000 });
      // ₹100 less ₹40, with 5 % GST.
      await expect.poll(() => payable(page), { timeout: 10_000 }).toBe(63);
      await photograph(page, 'counter-two-offers');

      const before = await postCount();
      await page.keyboard.press('F9');
      await page.getByText(/^Bill saved — .+$/).waitFor({ timeout: 30_000 });
      const body = await savedBody(before);
      expect(body.selectedOfferId).toBe('e2e-offer-40');
      expect(Number((body.pricingJson as Record<string, unknown>).offerDiscountRupees)).toBe(40);
      expect(body.totalRupees).toBe(63);
    } finally {
      await cloud.request('POST', '/_test/shop/records', { orgId: DEMO_SHOP.id, records: { offers: offers(false) } });
    }
  });

  it('saves a cash + card split with both payments and Card as its method; the tender panel at both sizes', async () => {
    const { page } = browser;
    await openCounter(page);
    // ₹165 + ₹185 + ₹62 + ₹45 = ₹457 with 5 % GST: ₹479.85, rounded down to ₹479.
    await scan(page, DAL, MUSTARD_OIL, ATTA, CURD);
    await page.getByTestId('cart-line').nth(3).waitFor();
    await page.getByText('No offer applies to these items.').waitFor({ timeout: 10_000 });
    await expect.poll(() => payable(page), { timeout: 10_000 }).toBe(479);
    await page.getByRole('switch', { name: 'Split payment' }).first().click();
    const panel = page.getByRole('region', { name: 'Payment' });
    await panel.getByText('Enter cash. The rest fills UPI so both match ₹479.00.').waitFor();
    // Turning split on puts the whole due on the other method.
    expect(await panel.getByLabel('UPI ₹').inputValue()).toBe('479.00');
    await panel.getByRole('button', { name: 'Rest on Card' }).click();
    await panel.getByText('Enter cash. The rest fills card so both match ₹479.00.').waitFor();
    await panel.getByLabel('Cash ₹').fill('200');
    expect(await panel.getByLabel('Card ₹').inputValue()).toBe('279.00');
    await panel.getByText('Cash + card must equal ₹479.00').waitFor();
    for (const size of SIZES) {
      await page.setViewportSize(size);
      await panel.scrollIntoViewIfNeeded();
      await page.waitForTimeout(200);
      await page.screenshot({ path: path.join(OUTPUT, `counter-split-tender-${size.width}x${size.height}.png`) });
    }
    await page.setViewportSize(SIZES[0]);

    const before = await postCount();
    await page.getByRole('button', { name: 'Save without print' }).click();
    await page.getByText(/^Bill saved — .+$/).waitFor({ timeout: 30_000 });
    const body = await savedBody(before);
    expect(body.paymentMethod).toBe('CARD');
    expect(body.splitPayments).toEqual([
      { method: 'CASH', amountRupees: 200 },
      { method: 'CARD', amountRupees: 279 },
    ]);
    expect(body.terminalPayment ?? null).toBeNull();
  });

  it('shows the full view\'s tender in the checkout pane at both sizes', async () => {
    const { page } = browser;
    await openCounter(page, false);
    await page.getByRole('button', { name: 'Full invoice' }).click();
    await page.getByRole('heading', { name: 'New invoice' }).waitFor();
    await scan(page, DAL);
    await page.getByTestId('cart-line').first().waitFor();
    await page.getByRole('button', { name: 'Checkout' }).click();
    const pane = page.getByRole('dialog', { name: 'Checkout' });
    await pane.waitFor();
    const tender = pane.getByRole('region', { name: 'Payment' });
    await tender.getByRole('region', { name: 'Cash management' }).waitFor();
    await tender.getByRole('button', { name: '₹500', exact: true }).click();
    // ₹165 with 5 % GST is ₹173.25, rounded down to ₹173.
    expect(await tender.getByTestId('change-to-return').textContent()).toBe('₹327.00');
    for (const size of SIZES) {
      await page.setViewportSize(size);
      await tender.scrollIntoViewIfNeeded();
      await page.waitForTimeout(200);
      await page.screenshot({ path: path.join(OUTPUT, `checkout-pane-tender-${size.width}x${size.height}.png`) });
    }
    await page.setViewportSize(SIZES[0]);
    await page.keyboard.press('Escape');
  });
});
