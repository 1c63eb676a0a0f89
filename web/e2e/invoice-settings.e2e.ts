// The owner's invoice settings in real Chromium against the cloud stand-in: a few fields of
// several tabs saved, read back after a reload and after signing in afresh (so from the cloud,
// not the page's memory), the card machine's key never shown or logged in the clear, and every
// tab photographed at both window sizes (e2e/output/).
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn } from './harness/cloud';
import { DEMO_OWNER } from './harness/demo';
import { photograph, signInAs, WINDOW_SIZES } from './harness/photos';

const SECRET = 'mk-e2e-secret-7731';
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

const signIn = (page: Page) => signInAs(page, DEMO_OWNER);

async function openSettings(page: Page): Promise<void> {
  await page.goto('/shop/b/main/invoices/settings');
  await page.getByRole('heading', { name: 'Tax invoice settings' }).waitFor({ timeout: 30_000 });
}

/** Opens a tab; with unsaved edits the page's guard asks first, and the proof saves them. */
async function tab(page: Page, name: string): Promise<void> {
  await page.getByRole('tab', { name, exact: true }).click();
  const guard = page.getByRole('button', { name: 'Save & continue' });
  if (await guard.waitFor({ timeout: 1_500 }).then(() => true, () => false)) {
    await guard.click();
    await guard.waitFor({ state: 'hidden', timeout: 15_000 });
  }
  await page.getByRole('tab', { name, exact: true, selected: true }).waitFor({ timeout: 15_000 });
}
const value = (page: Page, label: string) => page.getByLabel(label, { exact: true }).inputValue();
const checked = (page: Page, name: string) => page.getByRole('switch', { name, exact: true }).getAttribute('aria-checked');

async function expectSaved(page: Page): Promise<void> {
  await tab(page, 'Shop details');
  expect(await value(page, 'Display name')).toBe('Sharma Stores Main Bazaar');
  expect(await value(page, 'Address')).toBe('12 Main Bazaar, Jaipur 302001');
  await tab(page, 'Invoice & checkout');
  expect(await value(page, 'Hold bill duration (minutes)')).toBe('45');
  expect(await checked(page, 'Allow negative stock on bills')).toBe('true');
  await tab(page, 'Printing');
  expect(await value(page, 'Paper size')).toBe('58mm');
  expect(await value(page, 'Default copies')).toBe('2');
  await tab(page, 'Bill numbering');
  expect(await page.getByRole('radio', { name: 'Custom format' }).isChecked()).toBe(true);
  expect(await page.getByRole('textbox', { name: 'Custom format' }).inputValue()).toBe('SS-{SEQ6}');
  await tab(page, 'Card machine');
  expect(await value(page, 'Bridge URL')).toBe('http://127.0.0.1:9000');
  expect(await value(page, 'Merchant key')).toBe('********');
}

/** Saves and waits until the cloud has answered the settings change. */
async function saveAndWait(page: Page): Promise<void> {
  await cloud.clearRequests();
  await page.getByRole('button', { name: 'Save settings' }).click();
  for (let tries = 0; tries < 60; tries += 1) {
    const log = await cloud.requests();
    if (log.some((entry) => entry.method === 'PATCH' && entry.path === '/api/v1/shop/tax-invoices/settings' && entry.status === 200)) return;
    await page.waitForTimeout(250);
  }
  throw new Error('the settings were not saved');
}

describe('invoice settings', () => {
  it('saves fields of several tabs, reads them back after a reload and a fresh sign-in, and never shows the key', { timeout: 240_000 }, async () => {
    const { page } = browser;
    await page.setViewportSize(WINDOW_SIZES[0]);
    await signIn(page);
    await openSettings(page);
    await cloud.clearRequests();

    await page.getByLabel('Display name', { exact: true }).fill('Sharma Stores Main Bazaar');
    await page.getByLabel('Address', { exact: true }).fill('12 Main Bazaar, Jaipur 302001');
    await photograph(page, 'invoice-settings-shop');

    await tab(page, 'Invoice & checkout');
    await page.getByLabel('Hold bill duration (minutes)').fill('45');
    await page.getByRole('switch', { name: 'Allow negative stock on bills', exact: true }).click();
    await photograph(page, 'invoice-settings-checkout');

    await tab(page, 'Receipt layout');
    await page.getByLabel('Footer message').fill('Visit again');
    await photograph(page, 'invoice-settings-receipt');

    await tab(page, 'Printing');
    await page.getByLabel('Paper size').selectOption('58mm');
    await page.getByLabel('Default copies').fill('2');
    await photograph(page, 'invoice-settings-printing');

    await tab(page, 'Bill numbering');
    await page.getByRole('radio', { name: 'Custom format' }).check();
    await page.getByRole('textbox', { name: 'Custom format' }).fill('SS-{SEQ6}');
    await page.getByTestId('numbering-preview').getByText(/^SS-\d{6}$/).waitFor();
    await photograph(page, 'invoice-settings-numbering-custom');

    await tab(page, 'Card machine');
    await page.locator('#term-provider').selectOption('generic_bridge');
    await page.getByLabel('Bridge URL').fill('http://127.0.0.1:9000');
    await page.locator('#term-provider').selectOption('pine_labs');
    await page.getByLabel('Merchant key').fill(SECRET);
    await photograph(page, 'invoice-settings-card');

    await page.getByRole('button', { name: 'Save settings' }).click();
    await page.getByText('Tax invoice settings saved').first().waitFor({ timeout: 15_000 });
    const log = await cloud.requests();
    const paths = log.filter((entry) => entry.method === 'PATCH').map((entry) => entry.path);
    // Leaving the checkout tab saved its rules first, then the kind's settings.
    const checkout = paths.indexOf('/api/v1/shop/checkout-settings');
    expect(checkout).toBeGreaterThanOrEqual(0);
    expect(paths[checkout + 1]).toBe('/api/v1/shop/tax-invoices/settings');
    expect(paths.at(-1)).toBe('/api/v1/shop/tax-invoices/settings');
    expect(JSON.stringify(log)).not.toContain(SECRET);
    // The typed key gives way to the mask once the page has taken the answer in.
    await expect.poll(() => page.getByLabel('Merchant key').inputValue(), { timeout: 10_000 }).toBe('********');

    await page.reload();
    await page.getByRole('heading', { name: 'Tax invoice settings' }).waitFor({ timeout: 30_000 });
    await expectSaved(page);

    await signIn(page);
    await openSettings(page);
    await expectSaved(page);
    expect(await page.content()).not.toContain(SECRET);

    // An emptied field is cleared in the cloud, not kept from before.
    await tab(page, 'Card machine');
    await page.getByLabel('Terminal ID (TID)').fill('T-77');
    await saveAndWait(page);
    await page.getByLabel('Terminal ID (TID)').fill('');
    await saveAndWait(page);
    await page.reload();
    await page.getByRole('heading', { name: 'Tax invoice settings' }).waitFor({ timeout: 30_000 });
    await tab(page, 'Card machine');
    expect(await value(page, 'Bridge URL')).toBe('http://127.0.0.1:9000');
    expect(await value(page, 'Terminal ID (TID)')).toBe('');

    // The sample bill carries the branch's payment QR as the 58 mm receipt prints it: small beside
    // the totals, or large at the foot with the address once the switch is on.
    await tab(page, 'UPI ID');
    await page.getByText('Branch UPI IDs').waitFor();
    const preview = page.getByTestId('invoice-settings-preview');
    await preview.locator('.invoice-upi svg').first().waitFor({ timeout: 15_000 });
    await page.getByLabel('Payment QR label').fill('Scan to pay');
    await page.getByRole('switch', { name: 'Large UPI QR on receipt (thermal)', exact: true }).click();
    const large = preview.locator('.invoice-upi.large');
    await large.getByText('Scan to pay').waitFor({ timeout: 15_000 });
    await large.getByText('sharmastores@okaxis').waitFor();
    await large.scrollIntoViewIfNeeded();
    await photograph(page, 'invoice-settings-upi');
    await tab(page, 'WhatsApp');
    await page.getByText(/WhatsApp Cloud API is not provisioned|Cloud API is active|Provisioning exists/).first().waitFor({ timeout: 15_000 });
    await photograph(page, 'invoice-settings-whatsapp');
  });
});
