// A newcomer's first minutes and the owner's profile pages in real Chromium against the cloud
// stand-in: a registered user creates "gupta  traders" (saved as "Gupta Traders") with a GSTIN in
// five steps, lands on the dashboard's setup address and gets the tour once; Rajesh's logo change
// keeps the shop's tax-invoice details, a logo of 200,001 bytes is refused and a cleared brand
// stays cleared. Every page is photographed at both window sizes (e2e/output/).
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
const NEWCOMER = { name: 'Mohan Gupta', email: 'mohan@guptatraders.example', password: 'Gupta@2026' } as const;
const GSTIN = '08AAKFS4321M1ZV';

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
    await page.waitForTimeout(300);
    await page.screenshot({ path: path.join(OUTPUT, `${name}-${size.width}x${size.height}.png`), fullPage: false });
  }
  await page.setViewportSize(SIZES[0]);
}

async function waitFor(page: Page, text: string | RegExp, name: string): Promise<void> {
  await page.getByText(text).first().waitFor({ timeout: 30_000 }).catch(async (error: unknown) => {
    await page.screenshot({ path: path.join(OUTPUT, `debug-${name}.png`) });
    throw new Error(`${String(error)} at ${page.url()}: ${(await page.textContent('body'))?.slice(0, 600)}`);
  });
}

async function signIn(page: Page, email: string, password: string): Promise<void> {
  await page.goto('/login');
  await page.evaluate(() => localStorage.clear());
  const answer = await postJson(page, '/api/v1/auth/login', { email, password });
  expect(answer.ok && answer.status).toBe(200);
}

interface OrgSettings {
  shop?: { taxInvoice?: { gstin?: string }; logoUrl?: string; brandName?: string };
  attendanceShiftRules?: Record<string, unknown>;
  attendancePhotoGeo?: Record<string, unknown>;
  onboarding?: { tourDismissedAt?: string };
}

async function organization(page: Page, orgId: string): Promise<{ name: string; settings: OrgSettings }> {
  const answer = await pageFetch(page, '/api/v1/organizations', { headers: { 'X-Organization-Id': orgId } });
  if (!answer.ok) throw new Error(answer.error);
  return (answer.json as { data: { name: string; settings: OrgSettings } }).data;
}

// A 32 × 32 orange badge; a picture reader stops at its end, so zeros after it make a file of any
// size that still shows as a logo in the photos.
const BADGE_PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAACAAAAAgCAIAAAD8GO2jAAAAcklEQVR42u2WywnAUAgEt4AUmP6PaSK5hnyMyDoQUN7xOXMRXe3Npc8f27oEry6IuXmTLPTAIRf9zSEj/dEhL/3ukJ1+caiDfnZkBYVZAAW1+Ut2jWAEI4AE/99FxLpuPzjEySSOPhFbiOBFREci/LrqAJTso/pISMgwAAAAAElFTkSuQmCC',
  'base64',
);

function pngOfSize(bytes: number): Buffer {
  const file = Buffer.alloc(bytes);
  BADGE_PNG.copy(file);
  return file;
}

describe('onboarding and profiles', () => {
  it('a newcomer creates a shop in five steps and sees the tour once', async () => {
    const { page } = browser;
    await page.setViewportSize(SIZES[0]);
    await page.goto('/login');
    const registered = await postJson(page, '/api/v1/auth/register', NEWCOMER);
    expect(registered.ok && registered.status).toBe(201);
    const [mail] = await cloud.mail(NEWCOMER.email);
    const verified = await postJson(page, '/api/v1/auth/verify-email', { token: mail!.token });
    expect(verified.ok && verified.status).toBe(200);
    await signIn(page, NEWCOMER.email, NEWCOMER.password);

    await page.goto('/onboarding');
    await waitFor(page, 'Join with invitation', 'choice');
    await photograph(page, 'onboarding-choice');
    await page.getByRole('button', { name: 'Create a new organization' }).click();

    await waitFor(page, 'Step 1 of 5 · Basics', 'step1');
    await page.getByLabel('Organization name').fill('gupta  traders');
    await page.getByLabel('Organization name').blur();
    expect(await page.getByLabel('Organization name').inputValue()).toBe('Gupta Traders');
    await page.getByRole('button', { name: /Retail Store Management/ }).click();
    await photograph(page, 'onboarding-step1');
    await page.getByRole('button', { name: 'Continue' }).click();

    await waitFor(page, 'Step 2 of 5 · Profile', 'step2');
    await page.getByRole('button', { name: /Food & beverage/ }).click();
    await page.getByRole('button', { name: /Physical products/ }).click();
    await page.getByRole('button', { name: /Yes — I have a GSTIN/ }).click();
    await page.getByLabel('GSTIN').fill(GSTIN.slice(0, 14));
    expect(await page.getByRole('button', { name: 'Continue' }).isDisabled()).toBe(true);
    await page.getByLabel('GSTIN').fill(GSTIN.toLowerCase());
    await photograph(page, 'onboarding-step2');
    await page.getByRole('button', { name: 'Continue' }).click();

    await waitFor(page, 'Step 3 of 5 · Features', 'step3');
    await photograph(page, 'onboarding-step3');
    await page.getByRole('button', { name: 'Continue' }).click();
    await waitFor(page, 'Step 4 of 5 · Defaults', 'step4');
    await photograph(page, 'onboarding-step4');
    await page.getByRole('button', { name: 'Continue' }).click();
    await waitFor(page, 'Step 5 of 5 · Review', 'step5');
    await waitFor(page, `Registered — ${GSTIN}`, 'review');
    await photograph(page, 'onboarding-step5');

    await page.getByRole('button', { name: 'Create organization' }).click();
    await page.waitForURL(/\/dashboard/, { timeout: 30_000 });
    const popover = page.locator('.driver-popover');
    await popover.waitFor({ timeout: 30_000 });
    expect(await page.locator('.driver-popover-progress-text').textContent()).toMatch(/^1 of \d+$/);
    // The address loses its setup mark as the tour starts (a client-side replace, so poll).
    await expect.poll(() => page.url(), { timeout: 10_000 }).not.toContain('setup=1');
    await photograph(page, 'onboarding-tour');

    // A fresh load of another page with the setup mark comes back to the dashboard's tour.
    await page.goto('/shop/b/_/inventory?setup=1');
    await page.waitForURL(/\/dashboard/, { timeout: 30_000 });
    await popover.waitFor({ timeout: 30_000 });
    await page.waitForTimeout(500);
    await page.locator('.driver-popover-close-btn').click();
    await popover.waitFor({ state: 'detached', timeout: 10_000 });
    await expect.poll(async () => {
      const orgs = await pageFetch(page, '/api/v1/organizations/list');
      if (!orgs.ok) return null;
      const list = (orgs.json as { data: { organizations: { id: string; name: string }[] } }).data.organizations;
      const mine = list.find((o) => o.name === 'Gupta Traders');
      if (!mine) return null;
      const org = await organization(page, mine.id);
      return [org.settings.shop?.taxInvoice?.gstin, typeof org.settings.onboarding?.tourDismissedAt];
    }, { timeout: 15_000 }).toEqual([GSTIN, 'string']);

    await page.goto('/dashboard?setup=1');
    await page.waitForTimeout(1500);
    expect(await popover.count()).toBe(0);
  });

  it('the owner saves a logo without losing the tax details and a cleared brand stays cleared', async () => {
    const { page } = browser;
    await signIn(page, DEMO_OWNER.email, DEMO_OWNER.password);
    const before = await organization(page, DEMO_SHOP.id);

    await page.goto('/settings/profile');
    await waitFor(page, 'Personal details', 'profile');
    await photograph(page, 'settings-profile');

    await page.goto('/settings/organization');
    await waitFor(page, 'Business basics', 'business-profile');
    await photograph(page, 'settings-business-profile');

    const sidebarRow = page.getByTestId('config-row-App sidebar branding');
    await sidebarRow.getByRole('button', { name: 'Configure' }).click();
    await page.locator('#shop-logo').setInputFiles({ name: 'big.png', mimeType: 'image/png', buffer: pngOfSize(200_001) });
    await waitFor(page, 'Logo must be under 200 KB', 'logo-refused');
    expect(await page.locator('#shop-logo').inputValue()).toBe('');
    await page.locator('#shop-logo').setInputFiles({ name: 'ok.png', mimeType: 'image/png', buffer: pngOfSize(200_000) });
    await page.getByRole('img', { name: 'Shop logo' }).waitFor();
    await photograph(page, 'settings-business-sidebar');
    await page.keyboard.press('Escape');

    await page.getByTestId('config-row-Labels & bills').getByRole('button', { name: 'Configure' }).click();
    await page.getByLabel('Brand name (small labels)').fill('');
    await page.keyboard.press('Escape');

    // The staff area's attendance cards sit under "Defaults & staff" and save with the rest.
    await page.getByTestId('config-row-Defaults & staff').getByRole('button', { name: 'Configure' }).click();
    const staffDialog = page.getByRole('dialog');
    await staffDialog.getByText('Shift, grace & late deductions').waitFor();
    await photograph(page, 'settings-business-defaults-staff');
    if ((await staffDialog.getByRole('switch', { name: 'Enforce shift timing' }).getAttribute('aria-checked')) !== 'true') {
      await staffDialog.getByRole('switch', { name: 'Enforce shift timing' }).click();
    }
    await staffDialog.getByLabel('Grace period (minutes)').fill('15');
    await staffDialog.getByText('Photo', { exact: false }).first().scrollIntoViewIfNeeded();
    await photograph(page, 'settings-business-defaults-staff-photo');
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: 'Save changes' }).click();
    await waitFor(page, 'Organization updated', 'saved');

    const after = await organization(page, DEMO_SHOP.id);
    expect(after.settings.shop?.taxInvoice).toEqual(before.settings.shop?.taxInvoice);
    expect(String(after.settings.shop?.logoUrl)).toMatch(/^data:image\/png;base64,/);
    expect(after.settings.shop?.brandName).toBeUndefined();
    expect(after.settings.attendanceShiftRules).toMatchObject({ enabled: true, gracePeriodMinutes: 15 });
    expect(after.settings.attendancePhotoGeo).toEqual(before.settings.attendancePhotoGeo);

    await page.reload();
    await waitFor(page, 'Business basics', 'reloaded');
    await waitFor(page, 'Label brand: Sharma Stores', 'brand-cleared');
  });
  it("an owner's second organisation is scheduled for deletion, kept, scheduled again and gone a day later", async () => {
    const { page } = browser;
    await signIn(page, DEMO_OWNER.email, DEMO_OWNER.password);
    await page.goto('/onboarding?new=1');
    await waitFor(page, 'Step 1 of 5 · Basics (1/3 used)', 'second-org-step1');

    const created = await postJson(page, '/api/v1/organizations', {
      name: 'Sharma Wholesale Depot',
      businessType: 'SHOPKEEPER',
      shopSector: 'GROCERY',
      shopBusinessTypes: ['GROCERY'],
      enableStaff: false,
      timezone: 'Asia/Kolkata',
      defaultCompletionDays: 30,
      settings: { modules: {} },
    });
    if (!created.ok) throw new Error(created.error);
    expect(created.status).toBe(201);
    const secondId = (created.json as { data: { id: string } }).data.id;
    const openSecond = async () => {
      const switched = await postJson(page, '/api/v1/organizations/switch', { organizationId: secondId });
      expect(switched.ok && switched.status).toBe(200);
      // The page keeps the organisation it works in, as the header's switcher leaves it.
      await page.evaluate((id) => {
        localStorage.setItem('activeOrganizationId', id);
        localStorage.removeItem('activeBranchId');
      }, secondId);
      await page.goto('/settings/organization');
      await waitFor(page, 'Business basics', 'second-org-profile');
      await page.getByText('Sharma Wholesale Depot').first().waitFor();
    };
    const schedule = async () => {
      await page.getByRole('button', { name: 'Delete…' }).click();
      await page.getByRole('button', { name: 'Delete this organization' }).click();
      await page.getByRole('heading', { name: 'Delete Sharma Wholesale Depot?' }).waitFor();
      await photograph(page, 'settings-delete-dialog');
      await page.getByRole('button', { name: 'Schedule deletion' }).click();
      await waitFor(page, /Sharma Wholesale Depot is scheduled for deletion on/, 'scheduled');
    };

    await openSecond();
    await schedule();
    await photograph(page, 'settings-delete-scheduled');
    const listed = async () => {
      const answer = await pageFetch(page, '/api/v1/organizations/list');
      if (!answer.ok) throw new Error(answer.error);
      return (answer.json as { data: { organizations: { id: string; scheduledDeletionAt: string | null }[] } }).data.organizations;
    };
    expect((await listed()).find((o) => o.id === secondId)?.scheduledDeletionAt).toEqual(expect.any(String));

    // Back in the organisation, its notice offers the way back.
    await openSecond();
    await waitFor(page, 'Deletion scheduled', 'notice');
    await photograph(page, 'settings-delete-notice');
    await page.getByRole('button', { name: 'Cancel deletion' }).click();
    await waitFor(page, 'Organization deletion cancelled. Your data is safe.', 'cancelled');
    expect((await listed()).find((o) => o.id === secondId)?.scheduledDeletionAt).toBeNull();

    await schedule();
    await cloud.settings({ clockOffsetSec: 24 * 3600 + 5 });
    try {
      await signIn(page, DEMO_OWNER.email, DEMO_OWNER.password);
      const after = await listed();
      expect(after.some((o) => o.id === secondId)).toBe(false);
      expect(after.some((o) => o.id === DEMO_SHOP.id)).toBe(true);
    } finally {
      await cloud.settings({ clockOffsetSec: 0 });
    }
  });
});
