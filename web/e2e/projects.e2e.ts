// Projects in real Chromium against the cloud stand-in, as the demo contractor Vikram: the
// work-order list, the hall's overview with its partner totals, an expense whose vendor is typed
// loosely ("  paint   house "), the same expense again (the duplicate prompt), Spent and the
// partner totals moving by exactly its amount, the sample work order read and made a project,
// and a client invoice priced live and saved as the hall's next bill. Photographed at both window sizes (e2e/output/).
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn } from './harness/cloud';
import { pageFetch, postJson } from './harness/pageFetch';

const OUTPUT = path.resolve(__dirname, 'output');
const SIZES = [
  { width: 1280, height: 800 },
  { width: 1024, height: 680 },
] as const;
const VIKRAM = { email: 'vikram@kapoorconstructions.example', password: 'Kapoor@2025' };
const DEEPAK = { email: 'deepak@kapoorconstructions.example', password: 'Deepak@2025' };
const KAPOOR = '104acab4-b801-48dd-bb50-f6c6934fc747';
const HALL = '4632c02c-8f6d-43f4-b932-9bfaaa14aac9';

let cloud: CloudStandIn;
let browser: BrowserSession;

beforeAll(async () => {
  mkdirSync(OUTPUT, { recursive: true });
  cloud = await CloudStandIn.start();
  browser = await openBrowser(cloud);
  browser.context.on('request', (request) => foreignRequests.push(request.url()));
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
    await page.screenshot({ path: path.join(OUTPUT, `debug-projects-${name}.png`) });
    throw new Error(`${String(error)} at ${page.url()}: ${(await page.textContent('body'))?.slice(0, 500)}`);
  });
}

async function signIn(page: Page, who: { email: string; password: string }): Promise<void> {
  await page.context().clearCookies();
  await page.goto('/login');
  await page.evaluate(() => localStorage.clear());
  await page.goto('/login');
  await page.getByLabel('Email').fill(who.email);
  await page.getByLabel('Password', { exact: true }).fill(who.password);
  await page.getByRole('button', { name: 'Log in' }).click();
  await page.waitForURL((url) => !url.pathname.startsWith('/login'), { timeout: 30_000 });
}

/** Dark pixels drawn on the canvas: a blank page has none. */
async function inkOn(page: Page, selector: string): Promise<number> {
  return page.locator(selector).first().evaluate((canvas: HTMLCanvasElement) => {
    const { data } = canvas.getContext('2d')!.getImageData(0, 0, canvas.width, canvas.height);
    let dark = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i]! < 128 && data[i + 3]! > 0) dark += 1;
    return dark;
  });
}

/** Requests the page made to any host but the stand-in's (none: pdf.js and its worker are ours). */
const foreignRequests: string[] = [];
function elsewhere(): string[] {
  return foreignRequests.filter((url) => !url.startsWith(cloud.origin) && !url.startsWith('data:') && !url.startsWith('blob:'));
}

async function figure(page: Page, label: string): Promise<string> {
  const tile = page.locator('div.rounded-lg, div[class*="card"]').filter({ has: page.getByText(label, { exact: true }) }).first();
  return ((await tile.textContent()) ?? '').replace(label, '').trim();
}

async function projectGet<T>(page: Page, urlPath: string): Promise<T> {
  const answer = await pageFetch(page, urlPath, { method: 'GET', headers: { 'X-Organization-Id': KAPOOR } });
  if (!answer.ok) throw new Error(answer.error);
  return (answer.json as { data: T }).data;
}

describe('projects', () => {
  it('lists the work orders and opens the hall with its partner totals', async () => {
    const { page } = browser;
    await page.setViewportSize(SIZES[0]);
    await signIn(page, VIKRAM);
    await page.goto('/projects');
    await waitFor(page, 'Community Hall', 'list');
    expect(await page.getByText('Old Market Drain Covers').count()).toBe(0);
    await photograph(page, 'projects-list');

    await page.goto(`/projects/${HALL}`);
    await waitFor(page, 'Spent by Partner', 'overview');
    await waitFor(page, 'Deepak Mehra', 'overview-partners');
    await photograph(page, 'projects-overview');
    for (const tab of ['Expenses', 'Vendors', 'Invoices', 'Activity']) {
      await page.getByRole('tab', { name: tab, exact: true }).click();
      await page.waitForTimeout(800);
      await photograph(page, `projects-tab-${tab.toLowerCase()}`);
    }
  });

  it('saves an expense to the vendor typed loosely and asks before the same one again', async () => {
    const { page } = browser;
    const before = await projectGet<{ summary: { totalExpensesPaise: string }; partnerSpending: { userName: string; totalPaidPaise: string }[] }>(page, `/api/v1/projects/${HALL}/summary`);
    await page.goto(`/expenses/new?projectId=${HALL}`);
    await waitFor(page, 'Record what you paid from your pocket', 'expense-form');
    await page.getByLabel('Vendor').fill('  paint   house ');
    await page.getByRole('option', { name: 'Paint House' }).click();
    await page.getByLabel('Reason for payment').fill('Primer, 20 litres');
    await page.getByLabel('Amount (₹)').fill('4.35');
    await photograph(page, 'projects-expense-form');
    await page.getByRole('button', { name: 'Save Expense' }).click();
    await page.waitForURL((url) => url.search.includes('tab=expenses'), { timeout: 30_000 });
    await waitFor(page, 'Primer, 20 litres', 'expense-saved');

    const after = await projectGet<typeof before>(page, `/api/v1/projects/${HALL}/summary`);
    expect(BigInt(after.summary.totalExpensesPaise) - BigInt(before.summary.totalExpensesPaise)).toBe(435n);
    const paid = (s: typeof before) => BigInt(s.partnerSpending.find((p) => p.userName === 'Vikram Kapoor')?.totalPaidPaise ?? '0');
    expect(paid(after) - paid(before)).toBe(435n);
    const vendors = await projectGet<{ name: string }[]>(page, '/api/v1/vendors');
    expect(vendors.filter((v) => v.name.toLowerCase() === 'paint house')).toHaveLength(1);

    await page.goto(`/expenses/new?projectId=${HALL}`);
    await waitFor(page, 'Record what you paid from your pocket', 'expense-form-again');
    await page.getByLabel('Reason for payment').fill('Primer, 20 litres');
    await page.getByLabel('Amount (₹)').fill('4.35');
    await page.getByRole('button', { name: 'Save Expense' }).click();
    await waitFor(page, 'Similar expense found. Save anyway?', 'duplicate');
    await photograph(page, 'projects-expense-duplicate');
    await page.getByRole('button', { name: 'Save anyway' }).click();
    await page.waitForURL((url) => url.search.includes('tab=expenses'), { timeout: 30_000 });
    const twice = await projectGet<typeof before>(page, `/api/v1/projects/${HALL}/summary`);
    expect(BigInt(twice.summary.totalExpensesPaise) - BigInt(before.summary.totalExpensesPaise)).toBe(870n);
  });

  it('previews the hall\'s documents: the work order drawn page by page, the site photo as a picture', async () => {
    const { page } = browser;
    await page.goto(`/projects/${HALL}?tab=documents`);
    await waitFor(page, 'WO-2025-014.pdf', 'documents');
    await photograph(page, 'projects-tab-documents');
    const row = (name: string) => page.getByTestId('document-row').filter({ hasText: name }).getByRole('button', { name: 'Preview' });
    await row('WO-2025-014.pdf').click();
    await page.locator('[data-testid="pdf-preview"][data-drawn="true"]').waitFor({ timeout: 30_000 });
    expect(await inkOn(page, '[data-testid="pdf-page"]')).toBeGreaterThan(200);
    await photograph(page, 'projects-document-preview-pdf');
    await page.keyboard.press('Escape');
    await row('Site photo roof slab.jpg').click();
    const image = page.getByTestId('image-preview');
    await image.waitFor();
    await page.waitForFunction(() => (document.querySelector('[data-testid="image-preview"]') as HTMLImageElement | null)?.naturalWidth === 640);
    await photograph(page, 'projects-document-preview-photo');
    // The address opens the file without the session, for ten minutes only; a changed one is refused.
    const src = (await image.getAttribute('src'))!;
    const answers = await page.evaluate(async (url) => {
      const tampered = url.replace(/sig=([0-9a-f])/, (_m, c: string) => `sig=${c === '0' ? '1' : '0'}`);
      const read = async (u: string) => (await fetch(u, { credentials: 'omit', cache: 'no-store' })).status;
      return { genuine: await read(url), tampered: await read(tampered) };
    }, src);
    expect(answers).toEqual({ genuine: 200, tampered: 403 });
    await cloud.settings({ clockOffsetSec: 601 });
    expect(await page.evaluate(async (url) => (await fetch(url, { credentials: 'omit', cache: 'no-store' })).status, src)).toBe(403);
    await cloud.settings({ clockOffsetSec: 0 });
    await page.keyboard.press('Escape');
    expect(elsewhere()).toEqual([]);
  });

  it('shows a phone\'s HEIC photo of a work order as a PNG picture', async () => {
    const { page } = browser;
    const heic = path.resolve(__dirname, '../../cloud-dev/tests/data/site-photo.heic');
    await page.goto('/work-orders/new');
    await waitFor(page, 'Upload & Review', 'heic-upload');
    await page.getByTestId('work-order-file').setInputFiles({ name: 'IMG_0042.HEIC', mimeType: 'image/heic', buffer: readFileSync(heic) });
    await waitFor(page, 'HEIC (converted on upload)', 'heic-chosen');
    await page.getByRole('button', { name: 'Upload & Extract' }).click();
    await waitFor(page, 'Review (failed)', 'heic-failed');
    await page.getByRole('button', { name: 'Preview' }).click();
    await page.getByTestId('image-preview').waitFor();
    await page.waitForFunction(() => (document.querySelector('[data-testid="image-preview"]') as HTMLImageElement | null)?.naturalWidth === 48);
    const type = await page.evaluate(async () => {
      const src = (document.querySelector('[data-testid="image-preview"]') as HTMLImageElement).src;
      return (await fetch(src, { credentials: 'omit' })).headers.get('content-type');
    });
    expect(type).toBe('image/png');
    await photograph(page, 'projects-work-order-preview-heic');
    await page.keyboard.press('Escape');
  });

  it('opens a vendor with only a bill as having no payments', async () => {
    const { page } = browser;
    await page.goto(`/projects/${HALL}/vendors/0b7c3a51-2d1e-4f6a-8c9b-1a2b3c4d5e03`);
    await waitFor(page, 'No payments yet. Tap below when you give money to Ramesh Hardware.', 'vendor');
    await photograph(page, 'projects-vendor');
    expect(await figure(page, 'Ramesh Hardware got from you')).toContain('0');
  });

  it('reads the sample work order and creates the project from it', async () => {
    const { page } = browser;
    const sample = path.resolve(__dirname, '../../cloud-dev/seed/sample-work-order.pdf');
    await page.goto('/work-orders/new');
    await waitFor(page, 'Upload & Review', 'upload');
    await page.getByTestId('work-order-file').setInputFiles({ name: 'notes.pdf', mimeType: 'application/pdf', buffer: Buffer.from('not a PDF, only text\n') });
    await page.getByRole('button', { name: 'Upload & Extract' }).click();
    await waitFor(page, 'Only PDF or image files can be uploaded', 'refused');

    await page.getByTestId('work-order-file').setInputFiles(sample);
    await page.getByRole('button', { name: 'Upload & Extract' }).click();
    await waitFor(page, '88% confidence', 'extracted');
    expect(await page.getByLabel('Expected Completion Date').inputValue()).toBe('2026-07-09');
    await photograph(page, 'projects-work-order-review');
    // The uploaded document, drawn by pdf.js on a canvas from the page's own bundle.
    await page.getByRole('button', { name: 'Preview' }).click();
    await waitFor(page, 'Original uploaded document', 'wo-preview');
    await page.locator('[data-testid="pdf-preview"][data-drawn="true"]').waitFor({ timeout: 30_000 });
    expect(await page.locator('[data-testid="pdf-page"]').count()).toBe(1);
    expect(await inkOn(page, '[data-testid="pdf-page"]')).toBeGreaterThan(200);
    await photograph(page, 'projects-work-order-preview');
    expect(elsewhere()).toEqual([]);
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: 'Create Project' }).click();
    await waitFor(page, 'Spent by Partner', 'created');
    await waitFor(page, 'Sector 45 Park Boundary and Walkway', 'created-name');
  });

  it('goes to hand entry when a reading still PENDING ends FAILED, and stops asking after a 500', async () => {
    const { page } = browser;
    const sample = path.resolve(__dirname, '../../cloud-dev/seed/sample-work-order.pdf');
    const reads = { method: 'GET', path: '/api/v1/work-orders/', match: 'prefix' } as const;
    // The reading is scripted: twice still PENDING, then FAILED with the cloud's reason.
    await cloud.addRule({ ...reads, data: { status: 'PENDING', extractedFields: [], errorMessage: null }, times: 2 });
    await cloud.addRule({ ...reads, data: { status: 'FAILED', extractedFields: [], errorMessage: 'The scan is too blurred to read' }, times: 1 });
    await page.goto('/work-orders/new');
    await waitFor(page, 'Upload & Review', 'scripted-upload');
    await page.getByTestId('work-order-file').setInputFiles(sample);
    await page.getByRole('button', { name: 'Upload & Extract' }).click();
    await waitFor(page, 'Trying AI extraction first (up to 2 minutes)...', 'scripted-pending');
    await waitFor(page, 'The scan is too blurred to read', 'scripted-failed');
    await waitFor(page, 'Review (failed)', 'scripted-failed-title');
    expect(await page.locator('#wo-clientName').isEnabled()).toBe(true);
    await photograph(page, 'projects-work-order-failed');
    await cloud.clearRules();

    await cloud.addRule({ ...reads, status: 500, code: 'INTERNAL_ERROR', message: 'Extraction service unavailable', times: 5 });
    await page.goto('/work-orders/new');
    await waitFor(page, 'Upload & Review', 'refused-upload');
    await page.getByTestId('work-order-file').setInputFiles(sample);
    const since = (await cloud.requests()).at(-1)?.seq ?? 0;
    await page.getByRole('button', { name: 'Upload & Extract' }).click();
    await waitFor(page, 'Could not load extraction status. Fill in the fields manually below.', 'refused');
    // A server failure reads as the client's own sentence, never the cloud's inner message.
    await waitFor(page, 'Something went wrong. Please try again.', 'refused-error');
    expect(await page.getByText('Extraction service unavailable').count()).toBe(0);
    const asked = async () => (await cloud.requests(since)).filter((r) => r.method === 'GET' && r.path.endsWith('/extraction')).length;
    const first = await asked();
    await page.waitForTimeout(5_000);
    expect(await asked()).toBe(first);
    expect(first).toBe(1);
    await cloud.clearRules();
  });

  it('prices a client invoice live and saves it as the next bill of the project', async () => {
    const { page } = browser;
    await page.goto(`/projects/${HALL}/invoices/new`);
    await waitFor(page, 'New client invoice', 'invoice');
    await page.getByLabel('Description 1').fill('Running bill 3 — brickwork');
    await page.getByLabel('Rate 1').fill('100.15');
    await page.waitForTimeout(500);
    await photograph(page, 'projects-invoice-new');
    await page.getByRole('button', { name: 'Preview bill' }).click();
    await waitFor(page, 'Live preview of this client invoice', 'invoice-preview');
    await photograph(page, 'projects-invoice-preview');
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: 'Save only' }).click();
    await waitFor(page, 'Bill P-3 created for this project.', 'invoice-saved');
    const list = await projectGet<{ items: { billNumber: string; totalPaise: string }[] }>(page, `/api/v1/projects/${HALL}/invoices`);
    expect(list.items.find((i) => i.billNumber === 'P-3')?.totalPaise).toBe('11800');
  });

  it('lets a newcomer take the hall\'s invitation, and shows them only the hall once Vikram approves', async () => {
    const { page } = browser;
    const newcomer = { email: 'sunil@aroraworks.example', password: 'Arora@2025' };
    await page.goto('/login');
    const registered = await postJson(page, '/api/v1/auth/register', { name: 'Sunil Arora', ...newcomer });
    expect(registered.ok && registered.status).toBe(201);
    const [mail] = await cloud.mail(newcomer.email);
    expect((await postJson(page, '/api/v1/auth/verify-email', { token: mail!.token })).ok).toBe(true);
    await signIn(page, newcomer);

    await page.goto('/project-invite/kapoor-hall-partner-invite');
    await waitFor(page, 'WO #WO-2025-014', 'invite');
    await page.getByRole('button', { name: 'Request to Join' }).click();
    await waitFor(page, 'The work order owner must approve you before you can access it.', 'invite-pending');
    await photograph(page, 'projects-invite-requested');
    // Not yet approved: the hall answers as if it did not exist.
    const early = await pageFetch(page, `/api/v1/projects/${HALL}/summary`, { headers: { 'X-Organization-Id': KAPOOR } });
    expect(early.ok && early.status).not.toBe(200);

    await signIn(page, VIKRAM);
    await page.goto(`/projects/${HALL}`);
    await waitFor(page, 'Spent by Partner', 'approve-overview');
    await page.getByRole('button', { name: /^Partners/ }).click();
    await waitFor(page, 'Sunil Arora · sunil@aroraworks.example', 'approve-pending');
    await photograph(page, 'projects-partners-pending');
    await page.getByRole('button', { name: 'Approve' }).click();
    await waitFor(page, 'Partner approved.', 'approved');
    await page.keyboard.press('Escape');

    await signIn(page, newcomer);
    await page.goto('/projects');
    await waitFor(page, 'Community Hall', 'newcomer-list');
    expect(await page.getByText('Sector 14 Boundary Wall').count()).toBe(0);
    await photograph(page, 'projects-newcomer-list');
    const list = await projectGet<{ id: string }[]>(page, '/api/v1/projects');
    expect(list.map((p) => p.id)).toEqual([HALL]);
  });

  it('shows a partner only the project they were approved for', async () => {
    const { page } = browser;
    await signIn(page, DEEPAK);
    await page.goto('/projects');
    await waitFor(page, 'Community Hall', 'partner-list');
    expect(await page.getByText('Sector 14 Boundary Wall').count()).toBe(0);
    const list = await projectGet<{ id: string }[]>(page, '/api/v1/projects');
    expect(list.map((p) => p.id)).toEqual([HALL]);
  });
});
