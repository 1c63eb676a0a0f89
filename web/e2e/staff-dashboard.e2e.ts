// The owner's first page and the team page in real Chromium against the cloud stand-in started
// with the demo shop's last week of bills: "Sales by staff" with its six rows and the rest behind
// "+2 more", a person's bills, the team with each member's month, the login access editor saving
// a designation's switch, and the day board. Photographed at both window sizes (e2e/output/).
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn } from './harness/cloud';
import { DEMO_CASHIER, DEMO_OWNER, DEMO_SHOP } from './harness/demo';
import { pageFetch, postJson } from './harness/pageFetch';
import { unlockRetailBills } from './harness/retailUnlock';

const OUTPUT = path.resolve(__dirname, 'output');
const SIZES = [
  { width: 1280, height: 800 },
  { width: 1024, height: 680 },
] as const;
/** The pages an owner may also open on a narrow window are photographed there too. */
const WITH_NARROW = [...SIZES, { width: 720, height: 800 }] as const;
const SHOP_HEADERS = { 'Content-Type': 'application/json', 'X-Organization-Id': DEMO_SHOP.id, 'X-Branch-Id': DEMO_SHOP.mainBranchId };

let cloud: CloudStandIn;
let browser: BrowserSession;

beforeAll(async () => {
  mkdirSync(OUTPUT, { recursive: true });
  cloud = await CloudStandIn.start({ demoWeek: true });
  browser = await openBrowser(cloud);
});

afterAll(async () => {
  await browser?.close();
  await cloud?.stop();
});

async function photograph(page: Page, name: string, sizes: readonly { width: number; height: number }[] = SIZES): Promise<void> {
  for (const size of sizes) {
    await page.setViewportSize(size);
    await page.waitForTimeout(250);
    await page.screenshot({ path: path.join(OUTPUT, `${name}-${size.width}x${size.height}.png`), fullPage: false });
  }
  await page.setViewportSize(SIZES[0]);
}

const KAPOOR = { email: 'vikram@kapoorconstructions.example', password: 'Kapoor@2025' } as const;

async function signIn(page: Page, who: { email: string; password: string } = DEMO_OWNER): Promise<void> {
  await page.goto('/login');
  await page.evaluate(() => {
    localStorage.clear();
    sessionStorage.clear();
  });
  const answer = await postJson(page, '/api/v1/auth/login', { email: who.email, password: who.password });
  expect(answer.ok && answer.status).toBe(200);
}

async function shopGet(page: Page, urlPath: string): Promise<Record<string, unknown>> {
  const answer = await pageFetch(page, urlPath, { method: 'GET', headers: SHOP_HEADERS });
  if (!answer.ok) throw new Error(answer.error);
  return (answer.json as { data: Record<string, unknown> }).data;
}

describe("the owner's day", () => {
  it('shows six sellers of the month with the rest behind "+2 more", and a person\'s bills', async () => {
    const { page } = browser;
    await page.setViewportSize(SIZES[0]);
    await signIn(page);
    await page.goto('/dashboard');
    // The owner of two branches works in all of them, and the header says so.
    await page.getByText('Sales, staff performance, and recent invoices · All branches').waitFor({ timeout: 30_000 });
    await page.getByRole('button', { name: 'This month', exact: true }).click();
    const card = page.getByTestId('staff-card');
    await card.waitFor({ timeout: 30_000 });
    await expect.poll(() => card.getByTestId('staff-row').count(), { timeout: 15_000 }).toBe(6);
    expect(await card.getByText('+2 more — tap to open full list').count()).toBe(1);
    // The month's targets (Priya Verma ₹1,000, Arjun Singh ₹200) show as bars on their rows.
    const shown = await card.getByTestId('staff-row').allInnerTexts();
    const targeted = shown.filter((text) => /^(Priya Verma|Arjun Singh)/.test(text));
    expect(await card.getByTestId('target-bar').count()).toBe(targeted.length);
    for (const text of targeted) expect(text).toMatch(/\d+(\.\d)?% of ₹(1,000|200) target/);
    await photograph(page, 'dashboard-month');
    await card.evaluate((el) => el.scrollIntoView({ block: 'center' }));
    await photograph(page, 'dashboard-staff-card');
    await page.evaluate(() => window.scrollTo(0, 0));

    // A tapped row opens that person's month; back from it, everyone's list.
    const firstRow = card.getByTestId('staff-row').first();
    const name = (await firstRow.locator('span.font-medium').first().textContent())!.trim();
    await firstRow.click();
    const panel = page.getByRole('dialog');
    await panel.getByRole('heading', { name, exact: true }).waitFor();
    const caption = panel.getByTestId('staff-sales-caption');
    await expect.poll(() => caption.textContent(), { timeout: 15_000 }).toMatch(/^this month · \d+ bills? · ₹/);
    const bills = panel.getByTestId('dashboard-invoice');
    expect(await bills.count()).toBeGreaterThan(0);
    for (const text of await bills.allInnerTexts()) expect(text).toContain(`Sold by ${name}`);
    await panel.getByRole('tab', { name: 'Items' }).click();
    await expect.poll(() => caption.textContent(), { timeout: 15_000 }).toMatch(/^this month · \d+ pcs · ₹/);
    expect(await panel.getByTestId('staff-item').count()).toBeGreaterThan(0);
    await photograph(page, 'dashboard-staff-person');
    await panel.getByRole('button', { name: '← Back' }).click();
    await panel.getByRole('textbox', { name: 'Search staff' }).waitFor();
    expect(await panel.getByRole('listitem').count()).toBe(8);
    await photograph(page, 'dashboard-staff-panel');
    await page.keyboard.press('Escape');
  });

  it("on a narrow window the cashier's own sales panel still reads whole", async () => {
    const { page } = browser;
    await signIn(page, DEMO_CASHIER);
    await page.goto('/shop/b/main/my-sales');
    const caption = page.getByTestId('staff-sales-caption');
    await expect.poll(() => caption.textContent(), { timeout: 30_000 }).toMatch(/^this month · \d+ bills? · ₹/);
    await page.setViewportSize({ width: 720, height: 800 });
    // The panel below the page's own tiles, from its tabs down.
    await page.getByRole('tab', { name: 'Bills' }).evaluate((tab) => tab.scrollIntoView({ block: 'start' }));
    await page.waitForTimeout(250);
    await page.screenshot({ path: path.join(OUTPUT, 'my-sales-panel-720x800.png'), fullPage: false });
    await page.setViewportSize(SIZES[0]);
  });

  it('with retail bills unlocked asks for the tax and the retail figures and shows the private space', async () => {
    const { page } = browser;
    await page.setViewportSize(SIZES[0]);
    await signIn(page);
    const asked: string[] = [];
    const onRequest = (request: { url(): string }) => {
      const url = new URL(request.url());
      if (url.pathname === '/api/v1/shop/dashboard') asked.push(url.search);
    };
    page.on('request', onRequest);
    try {
      await page.goto('/dashboard');
      await page.getByTestId('sales-card').waitFor({ timeout: 30_000 });
      await page.waitForTimeout(1000);
      expect(await page.getByTestId('private-space').count()).toBe(0);
      expect(asked).toEqual(['?period=today&invoiceKind=TAX']);
      // The unlock lives in the page's memory only, so it is opened on the dashboard itself.
      await unlockRetailBills(page);
      const space = page.getByTestId('private-space');
      await space.waitFor({ timeout: 30_000 });
      expect(asked).toEqual(['?period=today&invoiceKind=TAX', '?period=today&invoiceKind=RETAIL']);
      expect(await space.getByRole('heading', { name: 'Private space' }).count()).toBe(1);
      await photograph(page, 'dashboard-private-space');
    } finally {
      page.off('request', onRequest);
    }
    await page.getByTitle('Exit DEV Mode').click();
  });
});

describe('the team page', () => {
  it("lists the team with each member's month and saves a designation's login access", async () => {
    const { page } = browser;
    await page.goto('/staff');
    await page.getByRole('tab', { name: 'People' }).click();
    await page.getByTestId('team-counts').waitFor({ timeout: 30_000 });
    await expect.poll(() => page.getByTestId('team-counts').textContent(), { timeout: 15_000 }).toMatch(/^9 active · 1 left · \d+ on commission$/);
    await page.getByText('Priya Verma', { exact: true }).first().waitFor();
    await photograph(page, 'staff-people');

    await page.getByRole('button', { name: 'Login access roles' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('heading', { name: 'Login access by role' }).waitFor();
    await dialog.getByText('Showing roles and permissions for your Retail Store Management · Grocery / Kirana setup.').waitFor();
    await dialog.getByRole('option', { name: 'Cashier' }).click();
    const others = dialog.getByRole('switch', { name: "Mark others' attendance" });
    expect(await others.isChecked()).toBe(false);
    await photograph(page, 'staff-login-access');
    await others.check();
    await dialog.getByRole('button', { name: 'Save role access' }).click();
    await dialog.waitFor({ state: 'detached' });
    const roles = (await shopGet(page, '/api/v1/staff/login-access-roles')).roles as Record<string, Record<string, boolean>>;
    expect(roles.CASHIER?.canMarkOthersAttendance).toBe(true);
    expect(roles.CASHIER?.canBill).toBe(true);
    const org = await shopGet(page, '/api/v1/organizations');
    const shop = (org.settings as { shop: Record<string, unknown> }).shop;
    expect((shop.staffLoginAccessByRole as Record<string, Record<string, boolean>>).CASHIER?.canMarkOthersAttendance).toBe(true);

    await page.getByRole('tab', { name: 'Attendance' }).click();
    await page.getByText('Meena Joshi').first().waitFor({ timeout: 15_000 });
    await photograph(page, 'staff-attendance');
  });
});

describe('the first page for each person', () => {
  it('"Mark setup complete" hides the card without a reload; a narrow window gets the overview', async () => {
    const { page } = browser;
    await signIn(page);
    await page.goto('/dashboard');
    await page.getByText('Finish setup').waitFor({ timeout: 30_000 });
    await page.evaluate(() => ((window as unknown as { kxSameDocument: boolean }).kxSameDocument = true));
    await page.getByRole('button', { name: 'Mark setup complete' }).click();
    await page.getByText('Finish setup').waitFor({ state: 'detached' });
    expect(await page.evaluate(() => (window as unknown as { kxSameDocument?: boolean }).kxSameDocument)).toBe(true);
    const org = await shopGet(page, '/api/v1/organizations');
    expect((org.settings as Record<string, unknown>).onboardingCompleteAt).toEqual(expect.any(String));

    await page.setViewportSize({ width: 720, height: 800 });
    await page.getByRole('heading', { name: 'Hello, Rajesh' }).waitFor({ timeout: 15_000 });
    await page.screenshot({ path: path.join(OUTPUT, 'dashboard-narrow-720x800.png'), fullPage: false });
    await page.setViewportSize(SIZES[0]);
  });

  it('sends the cashier to the counter without drawing the dashboard', async () => {
    const { page } = browser;
    await signIn(page, DEMO_CASHIER);
    await page.addInitScript(() => {
      const seen = { dashboard: false };
      (window as unknown as { kxSeen: typeof seen }).kxSeen = seen;
      new MutationObserver(() => {
        for (const h of Array.from(document.querySelectorAll('h1'))) if (h.textContent === 'Dashboard') seen.dashboard = true;
      }).observe(document, { childList: true, subtree: true });
    });
    await page.goto('/dashboard');
    await page.waitForURL(/\/invoices\/new/, { timeout: 30_000 });
    expect(await page.evaluate(() => (window as unknown as { kxSeen: { dashboard: boolean } }).kxSeen.dashboard)).toBe(false);
  });

  it("shows a contractor's work orders", async () => {
    const { page } = browser;
    await signIn(page, KAPOOR);
    await page.goto('/dashboard');
    await page.getByText('Active Work Orders').waitFor({ timeout: 30_000 });
    await page.getByText('Sector 21 Community Hall').first().waitFor();
    await photograph(page, 'dashboard-projects');
  });
});

describe('notifications', () => {
  it('opens an alert where it points and marks the rest read, leaving a refused one new', async () => {
    const { page } = browser;
    await signIn(page);
    await page.goto('/notifications');
    const rows = page.getByTestId('notification-row');
    await rows.first().waitFor({ timeout: 30_000 });
    await photograph(page, 'notifications', WITH_NARROW);
    const since = (await cloud.requests()).at(-1)?.seq ?? 0;
    await page.getByText('Low stock: Toor Dal 1 kg').click();
    await page.waitForURL(/\/inventory/, { timeout: 15_000 });
    const marks = (await cloud.requests(since)).filter((r) => r.method === 'PATCH' && r.path === '/api/v1/notifications');
    expect(marks).toHaveLength(1);

    await page.goto('/notifications');
    await rows.first().waitFor({ timeout: 30_000 });
    expect(await page.locator('[data-testid="notification-row"][data-unread="true"]').count()).toBe(2);
    await cloud.addRule({ path: '/api/v1/notifications', method: 'PATCH', status: 500, times: 1 });
    await page.getByRole('button', { name: 'Mark all read' }).click();
    await expect.poll(() => page.locator('[data-testid="notification-row"][data-unread="true"]').count(), { timeout: 15_000 }).toBe(1);
    await cloud.clearRules();
  });
});

describe('the public pages', () => {
  it('shows "/about" in a plain browser and the gate sends no session probe', async () => {
    const { page } = browser;
    await page.goto('/login');
    await page.evaluate(() => {
      localStorage.clear();
      sessionStorage.clear();
    });
    await page.context().clearCookies();
    // The sign-in page's own start-up checks are over before the public page is opened.
    await page.waitForLoadState('networkidle');
    await page.waitForTimeout(1500);
    const since = (await cloud.requests()).at(-1)?.seq ?? 0;
    await page.goto('/about');
    await page.getByRole('heading', { name: 'About' }).waitFor({ timeout: 15_000 });
    await page.waitForTimeout(1000);
    expect(page.url()).toMatch(/\/about\/?$/);
    // The gate's own check is the session probe; outside the shell it never asks.
    const probes = (await cloud.requests(since)).filter((r) => r.path === '/api/v1/auth/me');
    expect(probes).toEqual([]);
  });
});
