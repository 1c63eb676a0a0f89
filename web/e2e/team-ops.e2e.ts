// The owner's team, branches and shortcut pages and the operator console in real Chromium against
// the cloud stand-in: Rajesh is kept out of /ops (and every ops call refuses him), invites an
// accountant and holds Priya to Station Road; a remapped key is stored and a taken one refused;
// Neha finds Sharma Stores with one search, reveals its code once (gone after ten seconds) and
// suspends and reactivates the shop. Every page is photographed at both window sizes.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn } from './harness/cloud';
import { DEMO_CASHIER, DEMO_OWNER, DEMO_SHOP } from './harness/demo';
import { pageFetch, postJson } from './harness/pageFetch';
import { photograph, signInAs } from './harness/photos';

const OPERATOR = { email: 'ops@kalvendrix.example', password: 'Ops@2025' } as const;
const STATION_ROAD = 'dc08c72c-c4d2-4cf7-802a-9e5e2746c697';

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

async function see(page: Page, text: string | RegExp): Promise<void> {
  await page.getByText(text).first().waitFor({ timeout: 30_000 });
}

const shopCall = (page: Page, path: string, init: RequestInit = {}) =>
  pageFetch(page, path, { ...init, headers: { 'Content-Type': 'application/json', 'X-Organization-Id': DEMO_SHOP.id } });

const status = (answer: Awaited<ReturnType<typeof pageFetch>>) => (answer.ok ? answer.status : 0);

/** Makes the signed-in person work in another of their organisations, as the header's switcher does. */
async function openOrganisation(page: Page, id: string): Promise<void> {
  expect(status(await postJson(page, '/api/v1/organizations/switch', { organizationId: id }))).toBe(200);
  await page.evaluate((orgId) => {
    localStorage.setItem('activeOrganizationId', orgId);
    localStorage.removeItem('activeBranchId');
  }, id);
}

describe('team, branches, shortcuts and the operator console', () => {
  it('keeps a shop owner out of the console and lets him run his team', async () => {
    const { page } = browser;
    await signInAs(page, DEMO_OWNER);
    await page.goto('/ops');
    await see(page, 'Ops access denied');
    await page.waitForURL(/\/dashboard/, { timeout: 30_000 });
    for (const path of ['/api/v1/ops/summary', `/api/v1/ops/organizations/${DEMO_SHOP.id}`, '/api/v1/ops/users?q=']) {
      expect(status(await pageFetch(page, path)), path).toBe(403);
    }

    await page.goto('/settings/members');
    await see(page, 'Kavita Rao');
    await page.getByLabel('Role').selectOption('ACCOUNTANT');
    await page.getByLabel('Email').fill('ca@sharmastores.example');
    await page.getByRole('button', { name: 'Send invite' }).click();
    await see(page, 'Invitation email sent!');
    const mail = await cloud.mail('ca@sharmastores.example');
    expect(mail[0]?.link).toContain('/invite/');
    await page.getByLabel('Inventory: Priya Verma').selectOption(STATION_ROAD);
    await see(page, 'Inventory access updated');
    await photograph(page, 'settings-members');

    await page.goto('/settings/branches');
    await see(page, 'Books stay one ledger per organization (GSTIN: ');
    await page.getByRole('button', { name: 'Configure' }).click();
    await page.getByLabel('Preset').selectOption('independent');
    await page.getByLabel('Customers').selectOption('SHARED');
    await see(page, 'Adjust each scope below.');
    await page.getByRole('button', { name: 'Save scope settings' }).click();
    await page
      .getByRole('alert')
      .filter({ hasText: 'Scope changes are locked once customers, inventory, or udhaar data exists.' })
      .waitFor({ timeout: 30_000 });
    await photograph(page, 'settings-branches-dialog');
    await page.keyboard.press('Escape');
    const head = page.getByLabel('Head Main Bazaar');
    await head.selectOption('');
    await page.getByTestId('branch-main').getByRole('button', { name: 'Save' }).click();
    await page.getByTestId('branch-main').getByRole('button', { name: 'Saved' }).waitFor({ timeout: 30_000 });
    const config = await shopCall(page, '/api/v1/shop/branches?config=1');
    const main = (config.ok ? (config.json as { data: { branches: { code: string; headStaffId: unknown }[] } }).data.branches : []).find((b) => b.code === 'main');
    expect(main?.headStaffId).toBeNull();
    await photograph(page, 'settings-branches');

    // A shop that holds no records yet takes a custom mix.
    const created = await postJson(page, '/api/v1/organizations', {
      name: 'Rao Provisions',
      businessType: 'SHOPKEEPER',
      shopSector: 'GROCERY',
      shopBusinessTypes: ['GROCERY'],
      enableStaff: false,
      timezone: 'Asia/Kolkata',
      defaultCompletionDays: 30,
      settings: { modules: {} },
    });
    expect(status(created)).toBe(201);
    const newShop = created.ok ? (created.json as { data: { id: string } }).data.id : '';
    await openOrganisation(page, newShop);
    await page.goto('/settings/branches');
    await see(page, 'Branch data sharing');
    await page.getByRole('button', { name: 'Configure' }).click();
    await page.getByLabel('Preset').selectOption('independent');
    await page.getByLabel('Customers').selectOption('SHARED');
    await page.getByRole('button', { name: 'Save scope settings' }).click();
    await page.getByRole('button', { name: 'Save scope settings' }).waitFor({ state: 'detached', timeout: 30_000 });
    await see(page, 'Custom mix');
    const mix = await pageFetch(page, '/api/v1/shop/branches?config=1', { headers: { 'X-Organization-Id': newShop } });
    expect(mix.ok && (mix.json as { data: { settings: unknown } }).data.settings).toMatchObject({
      preset: 'custom',
      customers: 'SHARED',
      inventory: 'ISOLATED',
      udhaar: 'ISOLATED',
    });
    await photograph(page, 'settings-branches-custom');
    await openOrganisation(page, DEMO_SHOP.id);

    await page.goto('/settings/shortcuts');
    const dashboard = page.getByTestId('shortcut-go_dashboard');
    await dashboard.getByRole('button', { name: 'Change' }).click();
    await dashboard.scrollIntoViewIfNeeded();
    await see(page, 'Press a key…');
    await photograph(page, 'settings-shortcuts-recording');
    await page.keyboard.press('g');
    await see(page, 'Press the second key…');
    await page.keyboard.press('d');
    await dashboard.getByText('Custom').waitFor({ timeout: 10_000 });
    await page.getByTestId('shortcut-hold_bill').getByRole('button', { name: 'Change' }).click();
    await page.keyboard.press('F2');
    await see(page, 'Already used by “Focus scan / search bar”. Choose another key.');
    const stored = await page.evaluate(() => localStorage.getItem('dravelle.shortcut-preferences'));
    expect(JSON.parse(stored ?? '{}').customKeys).toEqual({ go_dashboard: ['G', 'D'] });
    await photograph(page, 'settings-shortcuts');
    // A lone key is kept once the wait for a second key is over, and from then on fires its shortcut.
    const notifications = page.getByTestId('shortcut-go_notifications');
    await notifications.getByRole('button', { name: 'Change' }).click();
    await page.keyboard.press('q');
    await notifications.getByText('Custom').waitFor({ timeout: 10_000 });
    expect(JSON.parse((await page.evaluate(() => localStorage.getItem('dravelle.shortcut-preferences'))) ?? '{}').customKeys).toEqual({
      go_dashboard: ['G', 'D'],
      go_notifications: ['Q'],
    });
    await page.keyboard.press('q');
    await page.waitForURL(/\/notifications/, { timeout: 30_000 });

    // Priya's next sign-in holds her to Station Road.
    await signInAs(page, DEMO_CASHIER);
    const held = await shopCall(page, '/api/v1/shop/branches?config=1');
    expect(held.ok && (held.json as { data: { lockedBranchId: string } }).data.lockedBranchId).toBe(STATION_ROAD);
  });

  it('lets the operator find a shop, reveal its code once and suspend it', async () => {
    const { page } = browser;
    await signInAs(page, OPERATOR);
    await page.goto('/ops');
    await see(page, 'Platform activity');
    await see(page, 'Est. Meta utility cost');
    await photograph(page, 'ops-overview');

    const searches: string[] = [];
    page.on('request', (request) => {
      if (request.url().includes('/api/v1/ops/organizations?q=')) searches.push(request.url());
    });
    await page.getByLabel('Search orgs, owner email…').fill('Sharma');
    await page.keyboard.press('Enter');
    await page.waitForURL(/\/ops\/customers/, { timeout: 30_000 });
    await see(page, 'Sharma Stores');
    await page.waitForTimeout(600);
    expect(searches.filter((url) => url.endsWith('q=Sharma'))).toHaveLength(1);
    await photograph(page, 'ops-customers');

    await page.getByRole('link', { name: 'Sharma Stores' }).click();
    await see(page, 'Organization ID');
    await photograph(page, 'ops-customer');
    await page.getByRole('tab', { name: 'Service control' }).click();
    await page.getByRole('button', { name: 'Reveal code (once)' }).click();
    await see(page, 'Visible for 10 seconds — copy now');
    expect(await page.getByTestId('user-code').textContent()).toBe('SHARMADEV24');
    await photograph(page, 'ops-customer-code');
    await page.getByTestId('user-code-box').waitFor({ state: 'detached', timeout: 15_000 });
    expect(await page.getByRole('button', { name: 'Reveal code (once)' }).count()).toBe(0);

    const detailUrl = page.url();
    await page.getByRole('button', { name: 'Suspend organization' }).click();
    await page.getByRole('button', { name: 'Reactivate' }).waitFor({ timeout: 30_000 });
    await photograph(page, 'ops-customer-service');

    // The owner's next call is refused while the shop is suspended, and served again after.
    const asOwner = async () => {
      expect(status(await postJson(page, '/api/v1/auth/login', DEMO_OWNER))).toBe(200);
      return shopCall(page, '/api/v1/books/status');
    };
    const refused = await asOwner();
    expect(status(refused)).toBe(403);
    expect(refused.ok && refused.text).toContain('This organization is suspended.');
    await signInAs(page, OPERATOR);
    await page.goto(detailUrl);
    await page.getByRole('tab', { name: 'Service control' }).click();
    await page.getByRole('button', { name: 'Reactivate' }).click();
    await page.getByRole('button', { name: 'Suspend organization' }).waitFor({ timeout: 30_000 });
    expect(status(await asOwner())).toBe(200);
    const unlock = await shopCall(page, '/api/v1/shop/retail-unlock', { method: 'POST', body: JSON.stringify({ password: 'SHARMADEV24' }) });
    expect(unlock.ok && (unlock.json as { data: { ok: boolean } }).data.ok).toBe(true);

    await signInAs(page, OPERATOR);
    await page.goto('/ops');
    await see(page, 'Neha Iyer suspended Sharma Stores');
    await see(page, 'Neha Iyer reactivated Sharma Stores');
    await page.goto('/ops/users');
    await see(page, 'Platform users');
    await see(page, 'kavita@sharmastores.example');
    await photograph(page, 'ops-users');
  });
});
