// The shop's reports in real Chromium against the cloud stand-in started with the demo shop's last
// week of bills: the hub's period summary against the stand-in's own figures and the range it
// asks for, analytics with its charts, register and a CSV export byte for byte, sales timing and
// its file, the activity trail with a row opened, and the WhatsApp log with every badge.
// Each page photographed at both window sizes (e2e/output/).
import { readFileSync } from 'node:fs';
import path from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn } from './harness/cloud';
import { DEMO_OWNER, DEMO_SHOP } from './harness/demo';
import { pageFetch } from './harness/pageFetch';
import { photograph, PHOTO_OUTPUT, signInAs, WINDOW_SIZES } from './harness/photos';

const SHOP_HEADERS = { 'X-Organization-Id': DEMO_SHOP.id, 'X-Branch-Id': DEMO_SHOP.mainBranchId };
const ZONE = 'Asia/Kolkata';
const RASOI_OWNER = { email: 'kiran@sharmarasoi.example', password: 'Rasoi@2025' } as const;
const RASOI_HEADERS = { 'X-Organization-Id': '9c4d2e11-6a3b-4f7c-8e5d-3b1a7c9e2f63', 'X-Branch-Id': 'b3e81f07-2c4a-4d9e-9f1b-6a5c3e7d8b24' };

let cloud: CloudStandIn;
let browser: BrowserSession;

beforeAll(async () => {
  cloud = await CloudStandIn.start({ demoWeek: true });
  browser = await openBrowser(cloud);
  await browser.page.setViewportSize(WINDOW_SIZES[0]);
  await signInAs(browser.page, DEMO_OWNER);
});

afterAll(async () => {
  await browser?.close();
  await cloud?.stop();
});

async function shopGet<T>(page: Page, urlPath: string): Promise<T> {
  const answer = await pageFetch(page, urlPath, { method: 'GET', headers: SHOP_HEADERS });
  if (!answer.ok || answer.status !== 200) throw new Error(`GET ${urlPath}: ${answer.ok ? answer.text : answer.error}`);
  return (answer.json as { data: T }).data;
}

/** The exact bytes of a stand-in answer, read inside the page with its session. */
async function shopBytes(page: Page, urlPath: string): Promise<Buffer> {
  const base64 = await page.evaluate(
    async ({ urlPath, headers }) => {
      const res = await fetch(urlPath, { headers });
      const bytes = new Uint8Array(await res.arrayBuffer());
      let text = '';
      for (const b of bytes) text += String.fromCharCode(b);
      return btoa(text);
    },
    { urlPath, headers: SHOP_HEADERS },
  );
  return Buffer.from(base64, 'base64');
}

/** Photographs a part of a long page at both window sizes, scrolled to it at each. */
async function photographPart(page: Page, name: string, part: Locator): Promise<void> {
  for (const size of WINDOW_SIZES) {
    await page.setViewportSize(size);
    await part.evaluate((element) => element.scrollIntoView({ block: 'start' }));
    await page.waitForTimeout(300);
    await page.screenshot({ path: path.join(PHOTO_OUTPUT, `${name}-${size.width}x${size.height}.png`) });
  }
  await page.setViewportSize(WINDOW_SIZES[0]);
}

/** A figure as a report draws it, in paise ("₹12,345.60" → 1234560). */
function paiseOf(text: string | null): number {
  const rupees = Number((text ?? '').replace(/[^\d.-]/g, ''));
  if (!Number.isFinite(rupees)) throw new Error(`unreadable figure: ${text}`);
  return Math.round(rupees * 100);
}

/** The queries the page sends to one path while `run` runs. */
async function queriesSentTo(page: Page, pathname: string, run: () => Promise<void>): Promise<string[]> {
  const sent: string[] = [];
  const listen = (request: { url(): string }) => {
    const url = new URL(request.url());
    if (url.pathname === pathname) sent.push(url.search.slice(1));
  };
  page.on('request', listen);
  try {
    await run();
  } finally {
    page.off('request', listen);
  }
  return sent;
}

/** Today on the shop's calendar, as "YYYY-MM-DD". */
function shopToday(): string {
  return new Intl.DateTimeFormat('en-CA', { timeZone: ZONE, year: 'numeric', month: '2-digit', day: '2-digit' }).format(new Date());
}

/** Picks one day in the open range calendar, paging its months back or forward to reach it. */
async function pickDay(page: Page, day: string): Promise<void> {
  const target = new Date(`${day}T12:00:00`);
  const name = new RegExp(target.toLocaleDateString('en-US', { month: 'long' }) + ` ${target.getDate()}(st|nd|rd|th), ${target.getFullYear()}`);
  const dialog = page.getByRole('dialog');
  for (let step = 0; step < 24; step += 1) {
    const button = dialog.getByRole('button', { name });
    if ((await button.count()) > 0) {
      await button.first().click();
      return;
    }
    const shown = await dialog.getByRole('grid').first().getAttribute('aria-label');
    const firstShown = new Date(`1 ${shown ?? ''}`);
    const direction = Number.isNaN(firstShown.getTime()) || target < firstShown ? 'Previous' : 'Next';
    await dialog.getByRole('button', { name: new RegExp(`${direction} Month`, 'i') }).click();
  }
  throw new Error(`the calendar never showed ${day}`);
}

describe('the reports hub', () => {
  it("shows this month's figures as the stand-in sums them, and a range asks for that range", async () => {
    const { page } = browser;
    const sent = await queriesSentTo(page, '/api/v1/shop/dashboard', async () => {
      await page.goto('/shop/b/_/reports');
      await page.getByTestId('hub-sales').waitFor({ timeout: 30_000 });
    });
    // The owner has not unlocked retail bills, so only tax invoices are asked for.
    expect(sent).toEqual(['period=month&invoiceKind=TAX']);
    const month = await shopGet<{ salesPaise: string; invoiceCount: number; profitPaise: string; netProfitPaise: string }>(page, '/api/v1/shop/dashboard?period=month&invoiceKind=TAX');
    expect(Number(month.salesPaise)).toBeGreaterThan(0);
    const sales = page.getByTestId('hub-sales');
    await expect.poll(async () => paiseOf(await sales.getByTestId('hub-sales-value').textContent())).toBe(Number(month.salesPaise));
    expect(await sales.textContent()).toContain(`${month.invoiceCount} invoices · avg `);
    expect(paiseOf(await page.getByTestId('hub-gross-value').textContent())).toBe(Number(month.profitPaise));
    expect(paiseOf(await page.getByTestId('hub-net-value').textContent())).toBe(Number(month.netProfitPaise));
    await page.getByText('Interactive analytics', { exact: true }).first().waitFor();
    await photograph(page, 'reports-hub');
    const insights = page.getByTestId('inventory-insights');
    await insights.getByText('Stock snapshot').waitFor({ timeout: 15_000 });
    await photographPart(page, 'reports-hub-products', page.getByRole('region', { name: 'Product performance' }));
    // A grocery has no delivery channels.
    expect(await page.getByTestId('channel-section').count()).toBe(0);
    await page.evaluate(() => window.scrollTo(0, 0));

    const today = shopToday();
    const year = Number(today.slice(0, 4)) - (Number(today.slice(5, 7)) < 4 ? 1 : 0);
    const range = await queriesSentTo(page, '/api/v1/shop/dashboard', async () => {
      await page.getByRole('button', { name: 'Range', exact: true }).click();
      await page.getByTestId('hub-sales').waitFor();
      await page.getByRole('button', { name: /–|Pick a date range/ }).last().click();
      await pickDay(page, `${year}-04-01`);
      await pickDay(page, `${year + 1}-03-31`);
      await expect.poll(() => page.getByTestId('hub-sales').textContent(), { timeout: 15_000 }).toBeTruthy();
      await page.waitForLoadState('networkidle');
    });
    expect(range[0]).toBe(`from=${today.slice(0, 8)}01&to=${today}&invoiceKind=TAX`);
    expect(range.at(-1)).toBe(`from=${year}-04-01&to=${year + 1}-03-31&invoiceKind=TAX`);
    expect(range.every((q) => !q.includes('period='))).toBe(true);
    const financialYear = await shopGet<{ salesPaise: string }>(page, `/api/v1/shop/dashboard?${range.at(-1)}`);
    await expect.poll(async () => paiseOf(await page.getByTestId('hub-sales-value').textContent())).toBe(Number(financialYear.salesPaise));
    await page.keyboard.press('Escape');
    await photograph(page, 'reports-hub-range');
  });
});

describe("a restaurant's delivery channels", () => {
  it('splits the online orders by aggregator and records a payout', async () => {
    const { page } = browser;
    await signInAs(page, RASOI_OWNER);
    await page.goto('/shop/b/_/reports');
    const section = page.getByTestId('channel-section');
    await section.scrollIntoViewIfNeeded({ timeout: 30_000 });
    const table = section.getByTestId('channel-sales');
    await table.waitFor({ timeout: 15_000 });
    const asked = await pageFetch(page, '/api/v1/shop/channels?period=month&report=sales', { headers: RASOI_HEADERS });
    const channels = ((asked.ok ? asked.json : null) as { data: { channels: { channel: string; orderCount: number }[] } }).data.channels;
    // The demo's Swiggy and Zomato orders of the last three days; on the first days of a month fewer.
    expect(channels.length).toBeGreaterThan(0);
    await expect
      .poll(async () => (await table.locator('tbody tr').allTextContents()).map((row) => row.replace(/₹.*$/, '')))
      .toEqual(channels.map((c) => `${c.channel.replace(/_/g, ' ')}${c.orderCount}`));
    await photographPart(page, 'reports-hub-channels', section);

    const save = section.getByRole('button', { name: 'Save payout record' });
    await section.getByLabel('Gross payout (₹)').fill('1000');
    expect(await save.isDisabled()).toBe(true);
    await section.getByLabel('Net received (₹)').fill('780');
    const [posted] = await Promise.all([page.waitForRequest((r) => r.method() === 'POST' && r.url().endsWith('/api/v1/shop/payouts')), save.click()]);
    expect(posted.postDataJSON()).toMatchObject({ channel: 'SWIGGY', grossPaise: 100000, commissionPaise: 0, netPayoutPaise: 78000 });
    const records = section.getByTestId('payout-records');
    await records.waitFor({ timeout: 15_000 });
    expect(await records.locator('tbody tr').first().textContent()).toContain('₹780');
    expect(await section.getByLabel('Gross payout (₹)').inputValue()).toBe('');
    await photographPart(page, 'reports-hub-payouts', section.getByRole('heading', { name: 'Record payout reconciliation' }));
    await signInAs(page, DEMO_OWNER);
  });
});

describe('interactive analytics', () => {
  it('draws four charts that redraw for bills, lists the register and saves the stand-in\'s CSV', async () => {
    const { page } = browser;
    await page.goto('/shop/b/_/reports/analytics');
    await page.getByText('Sales trend', { exact: true }).waitFor({ timeout: 30_000 });
    const charts = page.locator('svg.recharts-surface');
    await expect.poll(() => charts.count(), { timeout: 15_000 }).toBeGreaterThanOrEqual(4);
    const overview = await shopGet<{ summary: { salesPaise: string; billCount: number }; saleRegister: unknown[] }>(page, '/api/v1/shop/analytics/overview?period=month&invoiceKind=TAX');
    expect(paiseOf(await page.getByTestId('analytics-total-value').textContent())).toBe(Number(overview.summary.salesPaise));
    await photograph(page, 'analytics-charts');
    await photographPart(page, 'analytics-charts-lower', page.locator('section', { has: page.getByRole('heading', { name: 'Payment mix' }) }));

    const trend = page.locator('.recharts-area-area').first();
    const revenueShape = await trend.getAttribute('d');
    await page.getByRole('button', { name: 'Bills', exact: true }).click();
    await expect.poll(() => trend.getAttribute('d')).not.toBe(revenueShape);
    await photograph(page, 'analytics-charts-bills');

    await page.getByRole('tab', { name: 'Sale register' }).click();
    await page.getByText(`Latest ${overview.saleRegister.length} bills in period — export full list from Power BI tab.`).waitFor();
    expect(await page.locator('tbody tr').count()).toBe(overview.saleRegister.length);
    await photograph(page, 'analytics-register');

    await page.getByRole('tab', { name: 'Power BI' }).click();
    await page.getByText('Power BI & Excel').waitFor();
    const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Sales register CSV' }).click()]);
    expect(download.suggestedFilename()).toBe('shop-sales.csv');
    const saved = readFileSync((await download.path())!);
    const standIn = await shopBytes(page, '/api/v1/shop/analytics/export?period=month&invoiceKind=TAX&dataset=sales');
    expect(saved.subarray(0, 3)).toEqual(Buffer.from([0xef, 0xbb, 0xbf]));
    expect(saved.toString('utf8')).toContain('\r\n');
    expect(saved.equals(standIn)).toBe(true);
    await page.getByText('Microsoft’s guide to secure embedding').waitFor();
    await photograph(page, 'analytics-power-bi');
  });
});

describe('sales timing', () => {
  it("shows today's hours, the month's days and saves the month as a file", async () => {
    const { page } = browser;
    await page.goto('/shop/b/_/reports/timing');
    await page.getByText('Sales by hour', { exact: true }).waitFor({ timeout: 30_000 });
    await page.getByText('Peak hour', { exact: true }).waitFor();
    await photograph(page, 'timing-today');

    await page.getByRole('button', { name: 'This month', exact: true }).click();
    await page.getByText('Daily sales trend', { exact: true }).waitFor({ timeout: 15_000 });
    await page.getByText('Busiest hour per day').waitFor();
    await page.getByText('Peak hours and busiest days — this month').waitFor();
    await photograph(page, 'timing-month');

    const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Export CSV' }).click()]);
    expect(download.suggestedFilename()).toBe('sales-timing-This-month.csv');
    const text = readFileSync((await download.path())!, 'utf8');
    expect(text.charCodeAt(0)).not.toBe(0xfeff);
    expect(text).not.toContain('\r');
    const lines = text.split('\n');
    expect(lines[0]).toBe('date,sales_paise,bill_count,peak_hour,peak_hour_label');
    const timing = await shopGet<{ daily: { date: string }[] }>(page, '/api/v1/shop/analytics/timing?period=month');
    expect(lines).toHaveLength(timing.daily.length + 1);
  });
});

describe('the activity trail', () => {
  it('opens a row with its details and sends "Custom" without dates as date=custom alone', async () => {
    const { page } = browser;
    await page.goto('/shop/b/_/activity');
    await page.getByRole('heading', { name: 'Activity Trail' }).waitFor({ timeout: 30_000 });
    const rows = page.getByTestId('activity-row');
    await rows.first().waitFor({ timeout: 15_000 });
    // Each row names the person's role in the shop beside the name, as the cloud knows it.
    const trail = await shopGet<{ items: { userName: string; userRole: string; module: string }[] }>(page, '/api/v1/shop/activity?limit=50');
    const roles = new Set(trail.items.map((entry) => entry.userRole));
    expect(roles.has('Owner') || roles.has('Cashier')).toBe(true);
    const first = trail.items[0]!;
    expect(await rows.first().textContent()).toContain(`${first.userName} · ${first.userRole} · ${first.module}`);
    await rows.first().click();
    const detail = page.getByTestId('activity-detail');
    await detail.getByText(/^By /).waitFor({ timeout: 15_000 });
    await photograph(page, 'activity-trail');

    const sent = await queriesSentTo(page, '/api/v1/shop/activity', async () => {
      await page.getByRole('button', { name: 'Custom', exact: true }).click();
      await page.getByRole('button', { name: 'Date range' }).waitFor();
      await page.waitForLoadState('networkidle');
    });
    const custom = sent.map((q) => new URLSearchParams(q)).filter((q) => q.get('date') === 'custom');
    expect(custom.length).toBeGreaterThan(0);
    for (const q of custom) expect([q.has('from'), q.has('to')]).toEqual([false, false]);
    await photograph(page, 'activity-trail-custom');
  });
});

describe('the WhatsApp log', () => {
  it('lists the messages with every status badge and the failure reason', async () => {
    const { page } = browser;
    await page.goto('/shop/b/_/whatsapp');
    await page.getByRole('heading', { name: 'WhatsApp invoices' }).waitFor({ timeout: 30_000 });
    await page.getByText('Read', { exact: true }).waitFor({ timeout: 15_000 });
    const badges = async (text: string) => page.getByText(text, { exact: true }).count();
    expect({
      queued: await badges('WhatsApp queued'),
      sent: await badges('WhatsApp sent'),
      delivered: await badges('Delivered'),
      read: await badges('Read'),
      failed: await badges('WhatsApp failed'),
    }).toEqual({ queued: 1, sent: 2, delivered: 1, read: 1, failed: 1 });
    await page.getByText('Recipient phone number is not on WhatsApp').waitFor();
    // Phones are shown masked as the stand-in stores them.
    expect(await page.getByText(/^\d{2}••••••\d{2}$/).count()).toBe(6);
    await photograph(page, 'whatsapp-log');
  });
});

describe('a shop with a past', () => {
  it('draws seventy-five days of history legibly', async () => {
    const { page } = browser;
    const history = await cloud.generateDemoHistory({ orgId: DEMO_SHOP.id, days: 75, seed: 1 });
    expect(history.bills).toBeGreaterThanOrEqual(75 * 20);
    const from = history.from.slice(0, 10);
    const to = history.to.slice(0, 10);
    await page.goto('/shop/b/_/reports/analytics');
    await page.getByText('Sales trend', { exact: true }).waitFor({ timeout: 30_000 });
    const overview = await shopGet<{ summary: { billCount: number }; timing: { daily: unknown[] } }>(page, `/api/v1/shop/analytics/overview?from=${from}&to=${to}&invoiceKind=TAX`);
    expect(overview.timing.daily.length).toBeGreaterThanOrEqual(75);
    expect(overview.summary.billCount).toBeGreaterThan(history.bills * 0.8);
    await page.getByRole('button', { name: 'Range', exact: true }).click();
    await page.getByRole('button', { name: /–|Pick a date range/ }).last().click();
    await pickDay(page, from);
    await pickDay(page, to);
    await page.keyboard.press('Escape');
    await expect.poll(async () => paiseOf(await page.getByTestId('analytics-total-value').textContent()), { timeout: 30_000 }).toBeGreaterThan(0);
    await page.waitForLoadState('networkidle');
    await photograph(page, 'analytics-history');
    await photographPart(page, 'analytics-history-lower', page.locator('section', { has: page.getByRole('heading', { name: 'Top items' }) }));
  });
});
