// The restaurant floor, kitchen screen and deliveries in real Chromium against the cloud stand-in,
// as the demo restaurant's owner Kiran and its rider Arjun: a table tapped round its three states
// (one request each), a ticket fired at the cloud reaching the open kitchen screen and moved on,
// the area report's file, a delivery ridden to the door, and three courier shipments that survive
// a wrong password and go with the right one. Photographed at both window sizes (e2e/output/).
// Last, the shipment table's benchmark: 500 added rows (5,000 with KX_FULL=1) drawn, filtered and
// selected, its figures written to e2e/output/shipment-table-bench.json.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn } from './harness/cloud';
import { pageFetch } from './harness/pageFetch';
import { PHOTO_OUTPUT, photograph, signInAs } from './harness/photos';

const KIRAN = { email: 'kiran@sharmarasoi.example', password: 'Rasoi@2025' };
const ARJUN = { email: 'arjun@sharmarasoi.example', password: 'Arjun@2025' };
const RASOI = '9c4d2e11-6a3b-4f7c-8e5d-3b1a7c9e2f63';

let cloud: CloudStandIn;
let browser: BrowserSession;

beforeAll(async () => {
  cloud = await CloudStandIn.start({ demoWeek: true });
  browser = await openBrowser(cloud);
});

afterAll(async () => {
  await browser?.close();
  await cloud?.stop();
});

async function open(page: Page, route: string, text: string | RegExp): Promise<void> {
  await page.goto(route);
  await page.getByText(text).first().waitFor({ timeout: 30_000 }).catch(async (error: unknown) => {
    throw new Error(`${String(error)} at ${page.url()}: ${(await page.textContent('body'))?.slice(0, 500)}`);
  });
}

async function patches(since: number, path: string): Promise<number> {
  return (await cloud.requests(since)).filter((r) => r.method === 'PATCH' && r.path === path).length;
}

describe('restaurant floor and deliveries', () => {
  it('moves a table round, follows a fired ticket on the kitchen screen and downloads the area report', async () => {
    const { page } = browser;
    await signInAs(page, KIRAN);
    await open(page, '/restaurant/tables', 'Restaurant floor');
    await page.getByText('Rooftop').first().waitFor();
    await photograph(page, 'restaurant-floor');
    const t1 = page.getByTestId('table-tile').filter({ hasText: 'T1' });
    const start = (await cloud.requests()).at(-1)?.seq ?? 0;
    for (const status of ['OCCUPIED', 'BILLED', 'FREE']) {
      await t1.click();
      await page.locator(`[data-testid="table-tile"][data-status="${status}"]`).filter({ hasText: 'T1' }).waitFor({ timeout: 10_000 });
    }
    expect(await patches(start, '/api/v1/restaurant/tables/rasoi-table-t1')).toBe(3);

    await open(page, '/restaurant/kitchen', 'Kitchen display');
    await page.getByTestId('kitchen-updated').waitFor();
    const fired = await cloud.request('POST', '/_test/restaurant/tickets', { orgId: RASOI, channel: 'ZOMATO', items: [{ quantity: 3, name: 'Paneer Butter Masala', notes: 'No onion' }] });
    expect(fired.status).toBe(201);
    const ticket = page.getByTestId('kitchen-ticket').filter({ hasText: 'Paneer Butter Masala' });
    await ticket.waitFor({ timeout: 12_000 });
    await photograph(page, 'restaurant-kitchen');
    await ticket.getByRole('button', { name: 'Mark preparing' }).click();
    await page.getByTestId('kitchen-column-PREPARING').getByText('Paneer Butter Masala').waitFor({ timeout: 10_000 });

    await open(page, '/restaurant/reports/area', 'Area-wise sales');
    const weekAgo = new Date(Date.now() - 8 * 86_400_000);
    const pad = (n: number) => String(n).padStart(2, '0');
    await page.getByLabel('From').fill(`${weekAgo.getFullYear()}-${pad(weekAgo.getMonth() + 1)}-${pad(weekAgo.getDate())}T00:00`);
    await page.getByTestId('area-row').first().waitFor({ timeout: 15_000 });
    await photograph(page, 'restaurant-area-sales');
    const [download] = await Promise.all([page.waitForEvent('download', { timeout: 30_000 }), page.getByRole('button', { name: 'Download CSV' }).click()]);
    expect(download.suggestedFilename()).toBe('restaurant-area-report.csv');
    const lines = readFileSync(await download.path(), 'utf8').split('\n');
    expect(lines[0]).toBe('Area,Orders,Sales,Net (INR)');
    expect(lines.slice(1).map((l) => l.split(',')[0]).sort()).toEqual(['"Main floor"', '"Rooftop"']);
    for (const line of lines.slice(1)) expect(line).toMatch(/^"[^"]+",\d+,\d+,\d+\.\d\d$/);
  });

  it("bills a table at the counter: the ticket names it, the floor shows it billed, and the next bill is a takeaway", async () => {
    const { page } = browser;
    await signInAs(page, KIRAN);
    await page.goto('/shop/b/_/invoices/new?mode=full');
    const picker = page.getByLabel('Table', { exact: true });
    await picker.waitFor({ timeout: 30_000 });
    await page.locator('#counter-table option', { hasText: 'T2 · ' }).waitFor({ state: 'attached', timeout: 15_000 });
    await picker.selectOption('rasoi-table-t2');
    await page.getByLabel('Item name').fill('Counter Thali');
    await page.getByLabel('Rate').fill('240');
    await page.getByRole('button', { name: 'Add', exact: true }).click();
    await photograph(page, 'counter-table-picker');
    const since = (await cloud.requests()).at(-1)?.seq ?? 0;
    await page.getByRole('button', { name: 'Checkout', exact: true }).click();
    await page.getByRole('button', { name: 'Save only · F8' }).click();
    await page.getByText(/^Bill saved — .+$/).waitFor({ timeout: 30_000 });
    const posts = (await cloud.requests(since)).filter((r) => r.method === 'POST' && r.path === '/api/v1/shop/tax-invoices');
    expect(posts).toHaveLength(1);
    expect(JSON.parse(posts[0]!.body).tableId).toBe('rasoi-table-t2');
    expect(await picker.inputValue()).toBe('');

    await open(page, '/restaurant/kitchen', 'Kitchen display');
    await page.getByTestId('kitchen-ticket').filter({ hasText: 'Counter Thali' }).filter({ hasText: 'Table T2' }).waitFor({ timeout: 12_000 });
    await open(page, '/restaurant/tables', 'Restaurant floor');
    await page.locator('[data-testid="table-tile"][data-status="BILLED"]').filter({ hasText: 'T2' }).waitFor({ timeout: 10_000 });
  });

  it('lets the rider start and deliver what is assigned to him', async () => {
    const { page } = browser;
    await signInAs(page, ARJUN);
    await open(page, '/deliveries/me', 'Neha Gupta');
    await photograph(page, 'deliveries-mine');
    const card = page.getByTestId('rider-card').filter({ hasText: 'Neha Gupta' });
    await card.getByRole('button', { name: 'Out for delivery' }).click();
    await card.getByRole('button', { name: 'Mark delivered' }).click({ timeout: 10_000 });
    await page.getByText('No active deliveries').waitFor({ timeout: 10_000 });
  });

  it('keeps three selected shipments through a wrong password and deletes them with the right one', async () => {
    const { page } = browser;
    await signInAs(page, KIRAN);
    await open(page, '/deliveries', 'Assign and track delivery orders');
    await page.getByTestId('delivery-card').first().waitFor();
    await photograph(page, 'deliveries-simple');
    const on = await pageFetch(page, '/api/v1/organizations', {
      method: 'PATCH',
      headers: { 'Content-Type': 'application/json', 'X-Organization-Id': RASOI },
      body: JSON.stringify({ settings: { deliveries: { courierTrackingEnabled: true, courierServices: ['Bluedart', 'DTDC'] } } }),
    });
    expect(on.ok && on.status).toBe(200);
    const rows = ['Asha Verma', 'Bilal Khan', 'Chitra Iyer'].map((name, i) => ({
      customerName: name, customerPhone: `98290000${i}0`, address: `${i + 1} Station Road, Ajmer`, pinCode: '305001', productName: 'Pickle jar',
      productCategory: 'Pickles', sizeLabel: '500 g', courierService: i === 0 ? 'DTDC' : null, trackingId: i === 0 ? 'D12345' : null,
      scheduledAt: new Date().toISOString(),
    }));
    expect((await cloud.request('POST', '/_test/deliveries', { orgId: RASOI, rows })).status).toBe(201);
    await signInAs(page, KIRAN);
    await open(page, '/deliveries', 'Shipment tracking');
    await page.getByText('Chitra Iyer').waitFor({ timeout: 15_000 });
    await page.getByTestId('expected-today').waitFor();
    await photograph(page, 'deliveries-shipments');
    for (const name of ['Asha Verma', 'Bilal Khan', 'Chitra Iyer']) await page.getByLabel(`Select ${name}`).check();
    await page.getByRole('button', { name: 'Delete (3)' }).click();
    await page.getByText('Delete 3 delivery records').waitFor();
    const field = page.getByLabel('Password', { exact: true });
    await field.fill('Wrong@2025');
    await page.getByRole('button', { name: 'Delete permanently' }).click();
    await page.getByRole('alert').filter({ hasText: 'password is incorrect' }).waitFor({ timeout: 10_000 });
    expect(await field.inputValue()).toBe('Wrong@2025');
    expect(await page.getByTestId('shipment-row').count()).toBe(6);
    // The selection behind the dialog is kept (the page is hidden from the accessibility tree meanwhile).
    expect(await page.locator('button', { hasText: 'Delete (3)' }).count()).toBe(1);
    await field.fill(KIRAN.password);
    await page.getByRole('button', { name: 'Delete permanently' }).click();
    await page.getByText('Chitra Iyer').waitFor({ state: 'detached', timeout: 15_000 });
    expect(await page.getByTestId('shipment-row').count()).toBe(3);
    const log = JSON.stringify(await cloud.requests());
    expect(log).not.toContain(KIRAN.password);
  });

  it('draws a long shipment table, switches its filter and selects every row in bounded time', { timeout: 300_000 }, async () => {
    const { page } = browser;
    const added = process.env.KX_FULL === '1' ? 5_000 : 500;
    await signInAs(page, KIRAN);
    const on = await pageFetch(page, '/api/v1/organizations', {
      method: 'PATCH',
      headers: { 'Content-Type': 'application/json', 'X-Organization-Id': RASOI },
      body: JSON.stringify({ settings: { deliveries: { courierTrackingEnabled: true } } }),
    });
    expect(on.ok && on.status).toBe(200);
    await open(page, '/deliveries', 'Shipment tracking');
    await page.getByTestId('shipment-row').first().waitFor({ timeout: 15_000 });
    const before = await page.getByTestId('shipment-row').count();
    // Every other row has its courier and tracking number: half of them are ready to ship.
    const rows = Array.from({ length: added }, (_, i) => ({
      customerName: `Bench customer ${i + 1}`, customerPhone: `9${String(800_000_000 + i)}`, address: `${i + 1} Bench Road, Ajmer`, pinCode: '305001',
      productName: 'Pickle jar', productCategory: 'Pickles', sizeLabel: '500 g',
      ...(i % 2 === 0 ? { courierService: 'Bluedart', trackingId: `BD${100_000 + i}` } : {}),
    }));
    expect((await cloud.request('POST', '/_test/deliveries', { orgId: RASOI, rows })).status).toBe(201);
    const total = before + added;
    // The number of rows the table holds once it lies in [min, max] and rows are drawn, looked at on
    // every frame (a long table draws only the rows in sight).
    const rowsShown = async (min: number, max: number) =>
      Number(
        await (
          await page.waitForFunction(
            ([lo, hi]) => {
              const table = document.querySelector('table[data-row-count]');
              const n = Number(table?.getAttribute('data-row-count') ?? 0);
              return n >= lo && n <= hi && document.querySelector('[data-testid="shipment-row"]') ? n : 0;
            },
            [min, max] as const,
            { polling: 'raf', timeout: 120_000 },
          )
        ).jsonValue(),
      );

    let at = Date.now();
    await page.goto('/deliveries');
    await rowsShown(total, total);
    const firstRender = Date.now() - at;

    at = Date.now();
    await page.getByLabel('Status filter').selectOption('ready_to_ship');
    const ready = await rowsShown(1, total - 1);
    const filterSwitch = Date.now() - at;
    expect(ready).toBeGreaterThanOrEqual(added / 2);

    at = Date.now();
    await page.getByLabel('Select all').check();
    await page.getByRole('button', { name: `Mark delivered (${ready})` }).waitFor({ timeout: 120_000 });
    const selectAll = Date.now() - at;

    // Only the rows in sight are drawn: the last one is reached by scrolling the table.
    expect(await page.locator('table[data-virtual="true"]').count()).toBe(1);
    await page.locator('table[data-row-count]').evaluate((table) => table.parentElement!.scrollTo(0, table.parentElement!.scrollHeight));
    await page.getByTestId('shipment-row').filter({ hasText: String(ready) }).first().waitFor({ timeout: 15_000 });
    await photograph(page, 'deliveries-shipments-long');
    // The list's answer alone, fetched as the page fetches it: what of the figures above is the cloud's.
    at = Date.now();
    const listed = await pageFetch(page, '/api/v1/deliveries', { headers: { 'X-Organization-Id': RASOI } });
    const listAnswer = Date.now() - at;
    expect(listed.ok && listed.status).toBe(200);
    const figures = { rows: total, shownAfterFilter: ready, listAnswerMs: listAnswer, firstRenderMs: firstRender, filterSwitchMs: filterSwitch, selectAllMs: selectAll };
    mkdirSync(PHOTO_OUTPUT, { recursive: true });
    writeFileSync(path.join(PHOTO_OUTPUT, 'shipment-table-bench.json'), `${JSON.stringify(figures, null, 2)}\n`);
    console.log('shipment table', figures);
    // Generous bounds: the goal is to catch a table that stalls, not to time a loaded machine.
    expect(firstRender).toBeLessThan(60_000);
    expect(filterSwitch).toBeLessThan(30_000);
    expect(selectAll).toBeLessThan(30_000);
  });
});
