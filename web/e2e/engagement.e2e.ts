// The owner's customer engagement in real Chromium against the cloud stand-in: the settings tabs
// saved and read back (7.25 % stays 7.25, a spend of 0 is refused), the four engagement reports,
// and on the profile a half-yearly member renewed through the extend dialog with her own plan
// and a wallet top-up. Photographed at both window sizes (e2e/output/).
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

async function shopData<T>(page: Page, urlPath: string): Promise<T> {
  const answer = await pageFetch(page, urlPath, { method: 'GET', headers: SHOP_HEADERS });
  if (!answer.ok) throw new Error(answer.error);
  return (answer.json as { data: T }).data;
}

function putOf(page: Page, suffix: string) {
  return page.waitForRequest((request) => request.url().endsWith(suffix) && request.method() === 'PUT');
}

describe('customer engagement', () => {
  it('saves the membership tab and reads 7.25 % back, refuses a loyalty spend of 0, and shows every tab', async () => {
    const { page } = browser;
    await page.goto('/engagement?tab=membership');
    const yearly = page.getByTestId('tier-yearly');
    await yearly.getByLabel('Discount (%)').waitFor({ timeout: 30_000 });
    await yearly.getByLabel('Discount (%)').fill('7.25');
    await photograph(page, 'engagement-membership');
    const sent = putOf(page, '/engagement/membership/program');
    await page.getByRole('button', { name: 'Save membership' }).click();
    const body = (await sent).postDataJSON() as Record<string, unknown>;
    expect(body).toMatchObject({ yearlyDiscountPercentBasisPoints: 725, yearlyFeeRupees: 499, lifetimeName: 'Exclusive', expiringSoonDays: 30 });
    expect((body.customTier1 as Record<string, unknown>).durationDays).toBe(180);
    await page.getByText('Membership settings saved').waitFor({ timeout: 30_000 });
    const stored = await shopData<{ yearlyDiscountPercentBasisPoints: number }>(page, '/api/v1/shop/engagement/membership/program');
    expect(stored.yearlyDiscountPercentBasisPoints).toBe(725);
    await page.reload();
    await page.getByTestId('tier-yearly').getByLabel('Discount (%)').waitFor({ timeout: 30_000 });
    expect(await page.getByTestId('tier-yearly').getByLabel('Discount (%)').inputValue()).toBe('7.25');
    // The half-yearly plan of the demo is on with its 180 days.
    expect(await page.getByTestId('tier-CUSTOM_1').getByLabel('Validity (days)').inputValue()).toBe('180');

    await page.getByRole('tab', { name: /Loyalty/ }).click();
    await page.getByLabel('Spend amount (₹)').waitFor({ timeout: 30_000 });
    await page.getByLabel('Spend amount (₹)').fill('0');
    await page.getByRole('button', { name: 'Save loyalty' }).click();
    await page.getByText('Spend amount must be greater than 0').waitFor();
    await page.getByLabel('Spend amount (₹)').fill('');
    const loyalty = putOf(page, '/engagement/loyalty/program');
    await page.getByRole('button', { name: 'Save loyalty' }).click();
    expect((await loyalty).postDataJSON()).toMatchObject({ earnAmountRupees: 100, redeemValueRupees: 10, earnPoints: 1 });
    await page.getByText('Loyalty settings saved').waitFor({ timeout: 30_000 });
    await photograph(page, 'engagement-loyalty');

    await page.getByRole('tab', { name: /Wallet/ }).click();
    await page.getByLabel('Maximum balance per customer (₹, optional)').waitFor({ timeout: 30_000 });
    await photograph(page, 'engagement-wallet');

    await page.getByRole('tab', { name: /Gift Cards/ }).click();
    await page.getByLabel('Fixed amounts (₹, comma-separated)').waitFor({ timeout: 30_000 });
    await page.getByLabel('Fixed amounts (₹, comma-separated)').fill('500, abc, 1000');
    const cards = putOf(page, '/engagement/gift-cards/program');
    await page.getByRole('button', { name: 'Save gift cards' }).click();
    expect(((await cards).postDataJSON() as { fixedDenominationsJson: number[] }).fixedDenominationsJson).toEqual([500, 1000]);
    await page.getByText('Gift card settings saved').waitFor({ timeout: 30_000 });
    expect(await page.getByLabel('Fixed amounts (₹, comma-separated)').inputValue()).toBe('500, 1000');
    await photograph(page, 'engagement-gift-cards');
  });

  it('shows the four engagement reports with the stand-in figures', async () => {
    const { page } = browser;
    const reports = [
      ['membership', 'Membership report', 'Active members'],
      ['loyalty', 'Loyalty report', 'Outstanding points'],
      ['wallet', 'Store wallet report', 'Total liability'],
      ['gift-cards', 'Gift cards report', 'Outstanding liability'],
    ] as const;
    for (const [kind, title, tile] of reports) {
      await page.goto(`/shop/b/_/reports/engagement/${kind}`);
      await page.getByRole('heading', { name: title }).waitFor({ timeout: 30_000 });
      await page.getByText(tile, { exact: true }).waitFor({ timeout: 30_000 });
      await photograph(page, `report-engagement-${kind}`);
    }
    const wallet = await shopData<{ totalLiabilityRupees: number }>(page, '/api/v1/shop/engagement/reports/wallet');
    await page.goto('/shop/b/_/reports/engagement/wallet');
    await page.getByText(`₹${wallet.totalLiabilityRupees.toLocaleString('en-IN')}`, { exact: true }).waitFor({ timeout: 30_000 });
  });

  it('renews a half-yearly member with her own plan, days and fee, and tops up a wallet', async () => {
    const { page } = browser;
    await page.goto('/shop/b/_/customers/_?nativeId=demo-cust-kavita-joshi');
    await page.getByRole('heading', { name: 'Kavita Joshi · 9811122233' }).waitFor({ timeout: 30_000 });
    await page.getByRole('button', { name: 'Renew' }).click();
    await page.getByRole('heading', { name: 'Extend membership' }).waitFor();
    expect(await page.getByLabel('Extend by (days)').inputValue()).toBe('180');
    expect(await page.getByLabel('Renewal fee (₹)').inputValue()).toBe('299');
    await photograph(page, 'customer-profile-extend');
    const sent = page.waitForRequest((request) => request.url().endsWith('/api/v1/shop/engagement/membership/sell') && request.method() === 'POST');
    await page.getByRole('button', { name: 'Bill & extend' }).click();
    expect((await sent).postDataJSON()).toMatchObject({ type: 'CUSTOM_1', action: 'renew', extendDays: 180, feeRupees: 299, membershipId: 'demo-membership-kavita-joshi' });
    await page.waitForURL(/\/invoices\//, { timeout: 30_000 });
    const engagement = await shopData<{ membership: { type: string; expiresAt: string } }>(page, '/api/v1/shop/customers/demo-cust-kavita-joshi/engagement');
    expect(engagement.membership.type).toBe('CUSTOM_1');
    expect(engagement.membership.expiresAt).toBe('2027-09-27T18:29:59.999Z');

    await page.goto('/shop/b/_/customers/_?nativeId=demo-cust-asha-rao');
    await page.getByRole('heading', { name: 'Asha Rao · 9812345678' }).waitFor({ timeout: 30_000 });
    await page.getByRole('button', { name: 'Top up' }).click();
    await page.getByLabel('Amount (₹)').fill('0');
    expect(await page.getByRole('button', { name: 'Add to wallet' }).isDisabled()).toBe(true);
    await page.getByLabel('Amount (₹)').fill('250');
    await page.getByRole('button', { name: 'Add to wallet' }).click();
    await page.getByText('₹750', { exact: true }).waitFor({ timeout: 30_000 });
    await photograph(page, 'customer-profile-wallet');
  });

  it('lists members and sells the half-yearly plan to a new customer by name and mobile', async () => {
    const { page } = browser;
    await page.goto('/shop/b/_/customers/members');
    await page.getByTestId('member-row').filter({ hasText: 'Kavita Joshi' }).getByText('Half-yearly').waitFor({ timeout: 30_000 });
    await page.getByTestId('member-row').filter({ hasText: 'Asha Rao' }).getByRole('button', { name: 'Extend' }).waitFor();
    await photograph(page, 'customers-members');
    await page.getByRole('button', { name: 'Yearly members' }).click();
    await page.getByTestId('member-row').filter({ hasText: 'Asha Rao' }).waitFor({ timeout: 30_000 });
    await page.getByTestId('member-row').filter({ hasText: 'Kavita Joshi' }).waitFor({ state: 'detached', timeout: 30_000 });

    await page.getByRole('button', { name: 'Sell membership' }).click();
    const sellDialog = page.getByRole('dialog');
    await sellDialog.getByLabel('Phone', { exact: true }).fill('9811100002');
    await sellDialog.getByLabel('Customer', { exact: true }).fill('Farah Khan');
    await page.getByRole('button', { name: 'Half-yearly' }).click();
    expect(await page.getByLabel('Membership fee (₹)').inputValue()).toBe('299');
    await photograph(page, 'customers-members-sell');
    const sent = page.waitForRequest((request) => request.url().endsWith('/api/v1/shop/engagement/membership/sell') && request.method() === 'POST');
    await page.getByRole('button', { name: 'Create bill & enroll' }).click();
    expect((await sent).postDataJSON()).toMatchObject({ customerName: 'Farah Khan', customerPhone: '9811100002', type: 'CUSTOM_1', action: 'enroll', feeRupees: 299, paymentMethod: 'CASH' });
    await page.waitForURL(/\/invoices\//, { timeout: 30_000 });
    const members = await shopData<{ items: { name: string; activeMembership: { type: string } | null }[] }>(page, '/api/v1/shop/customers?all=1&limit=25&membership=members');
    expect(members.items.find((row) => row.name === 'Farah Khan')?.activeMembership?.type).toBe('CUSTOM_1');
  });
});
