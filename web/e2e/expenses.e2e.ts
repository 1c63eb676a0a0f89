// Expenses in real Chromium against the cloud stand-in, as the owner, with the stand-in's and the
// page's clocks moved together: a rent rule due on the 31st from January has January overdue and
// February due soon on the 28th; three months later March and April wait too, each once; paying
// January with the amount cleared posts ₹25,000 that the profit report counts, and reopening
// takes it back. Photographed at both window sizes (e2e/output/).
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import type { Locator, Page } from 'playwright-core';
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
});

afterAll(async () => {
  await cloud?.settings({ clockOffsetSec: 0 }).catch(() => undefined);
  await browser?.close();
  await cloud?.stop();
});

/** Photographs the page at both sizes, scrolled to `focus` when given. */
async function photograph(page: Page, name: string, focus?: Locator): Promise<void> {
  for (const size of SIZES) {
    await page.setViewportSize(size);
    await page.waitForTimeout(250);
    await focus?.scrollIntoViewIfNeeded();
    await page.screenshot({ path: path.join(OUTPUT, `${name}-${size.width}x${size.height}.png`), fullPage: false });
  }
  await page.setViewportSize(SIZES[0]);
}

/** Moves the stand-in's clock and the page's to one time (midday in India). */
async function clockAt(page: Page, day: string): Promise<void> {
  const at = Date.parse(`${day}T06:30:00Z`);
  await cloud.settings({ clockOffsetSec: Math.round((at - Date.now()) / 1000) });
  await page.clock.setFixedTime(at);
}

async function shopGet<T>(page: Page, urlPath: string): Promise<T> {
  const answer = await pageFetch(page, urlPath, { method: 'GET', headers: SHOP_HEADERS });
  if (!answer.ok) throw new Error(answer.error);
  return (answer.json as { data: T }).data;
}

interface Month {
  id: string;
  name: string;
  dueDate: string;
  status: string;
  urgency: string;
}

/** The months of the rule made here (the demo shop's own rent falls on the 5th). */
async function rentMonths(page: Page): Promise<Month[]> {
  const o = await shopGet<{ pending: Month[]; upcoming: Month[]; history: Month[] }>(page, '/api/v1/shop/expenses/recurring');
  return [...o.pending, ...o.upcoming, ...o.history].filter((m) => m.name === 'Shop Rent' && m.dueDate.startsWith('2027') && !m.dueDate.endsWith('-05')).sort((a, b) => a.dueDate.localeCompare(b.dueDate));
}

async function waitFor(page: Page, text: string, name: string): Promise<void> {
  await page.getByText(text).first().waitFor({ timeout: 30_000 }).catch(async (error: unknown) => {
    await page.screenshot({ path: path.join(OUTPUT, `debug-${name}.png`) });
    throw new Error(`${String(error)} at ${page.url()}: ${(await page.textContent('main'))?.slice(0, 500)}`);
  });
}

/**
 * Signs the owner in at the clocks' current time. A sign-in from months earlier has run out, and
 * a page that finds its session ended signs out, which would wipe a sign-in made meanwhile: the
 * old cookie goes first.
 */
async function signIn(page: Page): Promise<void> {
  await browser.context.clearCookies();
  await page.goto('/login');
  await page.evaluate(() => localStorage.clear());
  const answer = await postJson(page, '/api/v1/auth/login', { email: DEMO_OWNER.email, password: DEMO_OWNER.password });
  expect(answer.ok && answer.status).toBe(200);
}

/** A report card's figure in paise ("-₹1,200.50" → -120050). */
async function reportPaise(page: Page, testId: string): Promise<number> {
  const text = (await page.getByTestId(testId).textContent()) ?? '';
  const rupees = Number(text.replace(/[−–]/g, '-').replace(/[^\d.-]/g, ''));
  if (!Number.isFinite(rupees)) throw new Error(`unreadable figure ${testId}: ${text}`);
  return Math.round(rupees * 100);
}

/** The report over 1–2 May 2027, its expenses and net profit once they have loaded. */
async function mayReport(page: Page): Promise<{ expenses: number; net: number }> {
  await page.goto('/shop/b/_/expenses/report');
  await waitFor(page, 'Business expenses', 'report');
  await page.getByRole('button', { name: 'Range' }).click();
  await page.getByLabel('From', { exact: true }).fill('2027-05-01');
  await page.getByLabel('To', { exact: true }).fill('2027-05-02');
  await page.waitForLoadState('networkidle');
  await waitFor(page, 'Expenses by category', 'report-chart');
  return { expenses: await reportPaise(page, 'report-expenses'), net: await reportPaise(page, 'report-net') };
}

describe('expenses', () => {
  it('keeps every month of a recurring bill once and counts its payment in the profit report', async () => {
    const { page } = browser;
    await page.setViewportSize(SIZES[0]);
    await clockAt(page, '2027-02-27');
    await signIn(page);

    await page.goto('/shop/b/_/expenses?tab=recurring');
    await waitFor(page, 'Monthly commitment', 'recurring');
    await page.getByRole('button', { name: 'Recurring expense' }).click();
    await page.getByLabel('Name').fill('Shop Rent');
    await page.getByLabel('Amount ₹ per month').fill('25000');
    await page.getByLabel('Due day of month').fill('31');
    await page.getByLabel('Starts').fill('2027-01-01');
    await photograph(page, 'expenses-rule-dialog');
    await page.getByRole('button', { name: 'Create recurring expense' }).click();
    await waitFor(page, 'Recurring expense created', 'rule-created');

    expect((await rentMonths(page)).map((m) => `${m.dueDate} ${m.urgency}`)).toEqual([
      '2027-01-31 overdue',
      '2027-02-28 due-soon',
      '2027-03-31 upcoming',
    ]);
    await page.getByRole('tab', { name: /^Pending/ }).click();
    await waitFor(page, 'Shop Rent', 'pending');
    await photograph(page, 'expenses-recurring');

    await clockAt(page, '2027-05-02');
    await signIn(page);
    await page.goto('/shop/b/_/expenses?tab=recurring');
    await waitFor(page, 'Monthly commitment', 'recurring-may');
    // A second read makes no month twice.
    await page.reload();
    await waitFor(page, 'Monthly commitment', 'recurring-may-again');
    const may = await rentMonths(page);
    expect(may.map((m) => `${m.dueDate} ${m.status}`)).toEqual([
      '2027-01-31 PENDING',
      '2027-02-28 PENDING',
      '2027-03-31 PENDING',
      '2027-04-30 PENDING',
      '2027-05-31 UPCOMING',
      '2027-06-30 UPCOMING',
    ]);

    const before = await mayReport(page);

    await page.goto('/shop/b/_/expenses?tab=recurring');
    await page.getByRole('tab', { name: /^Pending/ }).click();
    const january = page.getByTestId('occurrence-row').filter({ hasText: 'Shop Rent' }).filter({ hasText: 'due 31 Jan' });
    await january.getByRole('button', { name: 'Mark paid' }).click();
    await page.getByLabel('Amount paid ₹').fill('');
    await photograph(page, 'expenses-pay-dialog');
    await page.getByRole('button', { name: 'Mark as paid' }).click();
    await waitFor(page, 'Payment recorded', 'paid');
    const paid = await shopGet<{ items: { title: string; amountPaise: string }[] }>(page, '/api/v1/shop/expenses?from=2027-05-02&to=2027-05-02');
    expect(paid.items.filter((e) => e.title === 'Shop Rent — January 2027').map((e) => e.amountPaise)).toEqual(['2500000']);

    await page.goto('/shop/b/_/expenses');
    await waitFor(page, 'Shop Rent — January 2027', 'today');
    await expect.poll(() => page.getByTestId('today-expenses-total').textContent()).toBe('₹25,000');
    await photograph(page, 'expenses-today', page.getByRole('table'));
    await page.goto('/shop/b/_/expenses?tab=history');
    await waitFor(page, 'Expense history', 'history');
    await photograph(page, 'expenses-history', page.getByRole('table'));

    const after = await mayReport(page);
    expect(after.expenses - before.expenses).toBe(2_500_000);
    expect(after.net - before.net).toBe(-2_500_000);
    // No bills on those days: the net profit is below 0 and shown so.
    expect(after.net).toBeLessThan(0);
    await expect.poll(() => page.getByTestId('report-net').getAttribute('class')).toContain('text-destructive');
    await photograph(page, 'expenses-report');

    await page.goto('/shop/b/_/expenses?tab=recurring');
    await page.getByRole('tab', { name: /^Paid/ }).click();
    await page.getByTestId('occurrence-row').filter({ hasText: 'Shop Rent' }).filter({ hasText: 'due 31 Jan' }).getByRole('button', { name: 'Reopen' }).click();
    await page.waitForTimeout(1000);
    const reopened = await shopGet<{ items: { title: string }[] }>(page, '/api/v1/shop/expenses?from=2027-05-02&to=2027-05-02');
    expect(reopened.items.filter((e) => e.title === 'Shop Rent — January 2027')).toEqual([]);
    expect(await mayReport(page)).toEqual(before);

    await page.goto('/shop/b/_/expenses?tab=add');
    await waitFor(page, 'New expense', 'add');
    await photograph(page, 'expenses-add');
  }, 120_000);
});
