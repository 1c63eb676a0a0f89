// The books in real Chromium against the cloud stand-in, as the owner: "/books" settles on this
// month's overview; four bills pushed by a device wait outside the ledger until "Import to money
// book" posts them; the trial balance then balances with the sales and output tax the bills add
// up to; a journal of 0.10 + 0.20 against 0.30 posts, and Dr 100 / Cr 50 sent straight to the
// stand-in is refused with its totals. Then the files for the accountant: the day-book CSV, the
// trial balance as a spreadsheet and a PDF, and the monthly close whose pack ZIP holds each
// job's file under the SHA-256 the cloud lists. Photographed at both window sizes (e2e/output/).
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openBrowser, type BrowserSession } from './harness/browser';
import { signInAs, waitForPageText } from './harness/photos';
import { CloudStandIn } from './harness/cloud';
import { DEMO_OWNER, DEMO_SHOP } from './harness/demo';

const DEMO_ACCOUNTANT = { email: 'kavita@sharmastores.example', password: 'Kavita@2025' } as const;
import { pageFetch, postJson } from './harness/pageFetch';

const OUTPUT = path.resolve(__dirname, 'output');
const SIZES = [
  { width: 1280, height: 800 },
  { width: 1024, height: 680 },
] as const;
const SHOP_HEADERS = { 'Content-Type': 'application/json', 'X-Organization-Id': DEMO_SHOP.id, 'X-Branch-Id': DEMO_SHOP.mainBranchId };
const RUPEES = new Intl.NumberFormat('en-IN', { style: 'currency', currency: 'INR', minimumFractionDigits: 0, maximumFractionDigits: 2 });

// Four bills (total, GST) as a device pushes them.
const BILLS = [
  [118, 18],
  [59, 9],
  [236.5, 36],
  [40, 0],
] as const;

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

// Both window sizes; with `focus`, that button is scrolled to the foot of each, so the card it
// closes is whole in the smaller window too.
async function photograph(page: Page, name: string, focus?: string): Promise<void> {
  for (const size of SIZES) {
    await page.setViewportSize(size);
    await page.waitForTimeout(300);
    if (focus) await page.getByRole('button', { name: focus }).evaluate((el) => (el.closest('.bg-card') ?? el).scrollIntoView({ block: 'end' }));
    await page.screenshot({ path: path.join(OUTPUT, `${name}-${size.width}x${size.height}.png`), fullPage: false });
  }
  await page.setViewportSize(SIZES[0]);
}

async function shopFetch(page: Page, urlPath: string, init: { method?: string; body?: unknown } = {}) {
  const answer = await pageFetch(page, urlPath, {
    method: init.method ?? 'GET',
    headers: SHOP_HEADERS,
    body: init.body === undefined ? undefined : JSON.stringify(init.body),
  });
  if (!answer.ok) throw new Error(answer.error);
  return answer as { status: number; json: { data: unknown; error?: { code: string; message: string } } };
}

const waitForText = (page: Page, text: string, name: string) => waitForPageText(page, text, `books-${name}`);

function thisPeriod(): string {
  const india = new Date(Date.now() + 330 * 60_000).toISOString();
  return `${india.slice(5, 7)}${india.slice(0, 4)}`;
}

describe('books', () => {
  it('posts the shop bills once and keeps the ledger balanced', async () => {
    const { page } = browser;
    const period = thisPeriod();

    // Bills a device pushed that the sync has not yet posted.
    const items = BILLS.map(([total, gst], i) => ({
      id: `books-e2e-${i}`,
      kind: 'sale.create',
      payload: {
        clientId: `books-e2e-${i}`,
        invoiceKind: 'TAX',
        paymentMethod: 'CASH',
        totalRupees: total,
        gstRupees: gst,
        items: [{ name: 'Toor Dal', qty: 1, priceRupees: total }],
      },
    }));
    expect((await shopFetch(page, '/api/v1/sync/push', { method: 'POST', body: { items } })).status).toBe(200);

    await page.goto('/books');
    await page.waitForURL(new RegExp(`/books/?\\?area=overview&section=trial-balance&period=${period}$`), { timeout: 30_000 });
    await waitForText(page, 'Unposted to ledger: 4 sale(s).', 'unposted');
    await waitForText(page, 'Return period overview — KPIs and actions for this GST month.', 'overview');
    await page.getByTestId('books-action-queue').waitFor();
    await photograph(page, 'books-overview');

    await page.goto(`/books?area=accounts&section=posting-queue&period=${period}`);
    await waitForText(page, 'Shop bills not in ledger', 'posting-queue');
    await photograph(page, 'books-posting-queue');
    await page.getByRole('button', { name: 'Import to money book' }).click();
    await waitForText(page, 'Imported 4 shop bill(s) to the ledger — original records kept.', 'imported');

    await page.goto(`/books?area=accounts&section=trial-balance&period=${period}`);
    await waitForText(page, 'Trial balance · balanced', 'trial-balance');
    await page.getByRole('button', { name: 'Expand all' }).click();
    await photograph(page, 'books-trial-balance');
    await page.getByRole('tab', { name: 'Ledger view' }).click();
    const salesPaise = BILLS.reduce((sum, [total, gst]) => sum + Math.round(total * 100) - gst * 100, 0);
    const cgstPaise = BILLS.reduce((sum, [, gst]) => sum + Math.floor((gst * 100) / 2), 0);
    const row = (code: string) => page.locator('tr', { has: page.getByText(code, { exact: true }) }).first();
    await expect(row('SALES').textContent()).resolves.toContain(RUPEES.format(salesPaise / 100));
    await expect(row('GST_OUT_CGST').textContent()).resolves.toContain(RUPEES.format(cgstPaise / 100));
    // A second import finds nothing new.
    const again = await shopFetch(page, '/api/v1/books/posting-queue', { method: 'POST', body: { action: 'sync-unposted' } });
    expect(again.json.data).toMatchObject({ salesPosted: 0 });

    await page.goto(`/books?area=accounts&section=journals&period=${period}`);
    await page.getByLabel('Narration').fill('Paisa check');
    await page.getByRole('button', { name: '+ Add line' }).click();
    const lines = page.getByTestId('journal-line');
    await lines.nth(0).getByPlaceholder('Account code').fill('CASH');
    await lines.nth(0).getByLabel('Debit ₹').fill('0.10');
    await lines.nth(1).getByPlaceholder('Account code').fill('BANK');
    await lines.nth(1).getByLabel('Debit ₹').fill('0.20');
    await lines.nth(2).getByPlaceholder('Account code').fill('SALES');
    await lines.nth(2).getByLabel('Credit ₹').fill('0.30');
    await expect(page.getByTestId('journal-totals').textContent()).resolves.toBe('Dr 0.30 / Cr 0.30');
    await page.getByRole('button', { name: 'Post journal' }).click();
    await waitForText(page, 'Journal posted', 'journal');
    await waitForText(page, 'Paisa check', 'day-book');
    await photograph(page, 'books-journals');

    const refused = await shopFetch(page, '/api/v1/books/journals', {
      method: 'POST',
      body: { narration: 'Off', lines: [{ code: 'CASH', debitRupees: '100' }, { code: 'SALES', creditRupees: '50' }] },
    });
    expect(refused.status).toBe(400);
    expect(refused.json.error).toMatchObject({ code: 'BUSINESS_RULE', message: 'Dr 100.00 / Cr 50.00 — not balanced' });

    await page.goto(`/books?area=accounts&section=financials&period=${period}`);
    await waitForText(page, 'Balance sheet (Schedule III) · balanced', 'financials');
    await page.getByTestId('books-net-profit').waitFor();
    await photograph(page, 'books-financials');

    await page.goto(`/books?area=accounts&section=reports&period=${period}`);
    await waitForText(page, 'Cash flow (cash + bank)', 'reports');
    await waitForText(page, 'Inflow: ', 'cash-flow');
    await photograph(page, 'books-reports');

    await page.goto(`/books?area=setup&section=periods&period=${period}`);
    await page.getByRole('button', { name: 'Soft lock' }).first().waitFor({ timeout: 30_000 });
    await page.getByLabel('Trial balance CSV').fill('Account name,Debit,Credit\nCash,50000,0\nCapital,0,50000');
    await page.getByRole('button', { name: 'Preview rows' }).click();
    await page.getByLabel('Ledger code for Cash').fill('cash');
    await page.getByLabel('Ledger code for Capital').fill('capital');
    await page.getByRole('button', { name: 'Post opening journal' }).click();
    await waitForText(page, 'Opening balances posted.', 'opening-import');
    await photograph(page, 'books-periods');

    await page.goto(`/books?area=fix&period=${period}`);
    await waitForText(page, 'Problems to fix', 'fix');
    await photograph(page, 'books-fix');
  });

  it('holds journals above the maker-checker threshold until someone other than their writer approves them', async () => {
    const { page } = browser;
    const period = thisPeriod();
    const policy = await shopFetch(page, '/api/v1/accounting/permissions', {
      method: 'PUT',
      body: { enabled: true, allowSelfApprove: false, journalThresholdPaise: '500000' },
    });
    expect(policy.status).toBe(200);
    const expenseOf = async () => {
      const tb = (await shopFetch(page, '/api/v1/books/reports?report=trial-balance')).json.data as { rows: { code: string; debitPaise: string }[] };
      return Number(tb.rows.find((r) => r.code === 'EXPENSE')?.debitPaise ?? 0);
    };
    const before = await expenseOf();

    // The accountant writes ₹7,500.50 of shelving: above ₹5,000 it waits and moves no ledger.
    await signInAs(page, DEMO_ACCOUNTANT);
    try {
      const held = await shopFetch(page, '/api/v1/books/journals', {
        method: 'POST',
        body: {
          narration: 'Steel shelving for the store room',
          lines: [{ code: 'EXPENSE', debitRupees: '7500.50' }, { code: 'BANK', creditRupees: '7500.50' }],
        },
      });
      expect(held.status).toBe(202);
      expect(held.json.data).toMatchObject({ status: 'PENDING_APPROVAL' });
    } finally {
      await signInAs(page, DEMO_OWNER);
    }
    expect(await expenseOf()).toBe(before);

    // The owner's own ₹6,000 journal, written on the page, waits as well.
    await page.goto(`/books?area=accounts&section=journals&period=${period}`);
    await page.getByLabel('Narration').fill('Festival stock advance');
    const lines = page.getByTestId('journal-line');
    await lines.nth(0).getByPlaceholder('Account code').fill('EXPENSE');
    await lines.nth(0).getByLabel('Debit ₹').fill('6000');
    await lines.nth(1).getByPlaceholder('Account code').fill('CASH');
    await lines.nth(1).getByLabel('Credit ₹').fill('6000');
    await page.getByRole('button', { name: 'Post journal' }).click();
    await waitForText(page, 'Journal waiting for approval', 'journal-waiting');
    expect(await expenseOf()).toBe(before);

    await page.goto(`/books?area=accounts&section=approvals&period=${period}`);
    const request = (narration: string) => page.getByTestId('approval-request').filter({ hasText: narration });
    await waitForText(page, 'Steel shelving for the store room', 'approval-listed');
    await expect(request('Steel shelving').textContent()).resolves.toContain('EXPENSE D ₹7,500.5 / C ₹0');
    await request('Festival stock').getByText('MANUAL JOURNAL · ₹6,000 · ').waitFor();
    await photograph(page, 'books-approvals');

    // The owner approves the accountant's; his own he may not, and rejects it with a reason.
    await request('Steel shelving').getByRole('button', { name: 'Review' }).click();
    await request('Steel shelving').getByPlaceholder('Optional approval note or rejection reason…').fill('Bill seen');
    await photograph(page, 'books-approvals-review');
    await request('Steel shelving').getByRole('button', { name: 'Approve & post' }).click();
    await waitForText(page, 'Approval decision recorded.', 'approval-decided');
    expect(await expenseOf()).toBe(before + 750_050);
    await request('Festival stock').getByRole('button', { name: 'Review' }).click();
    await request('Festival stock').getByRole('button', { name: 'Approve & post' }).click();
    await waitForText(page, 'A journal above the threshold needs an approver other than the one who wrote it', 'approval-own-refused');
    await request('Festival stock').getByPlaceholder('Optional approval note or rejection reason…').fill('Wrong head');
    await request('Festival stock').getByRole('button', { name: 'Reject' }).click();
    await waitForText(page, 'No pending approval requests.', 'approval-empty');
    expect(await expenseOf()).toBe(before + 750_050);
    const queue = (await shopFetch(page, '/api/v1/books/posting-queue')).json.data as { pendingApprovals: number };
    expect(queue.pendingApprovals).toBe(0);
    await page.goto(`/books?area=accounts&section=journals&period=${period}`);
    await waitForText(page, 'Steel shelving for the store room', 'approved-in-day-book');
  });

  it('downloads the day book and the trial balance, then closes the month into the accountant\'s pack', async () => {
    const { page } = browser;
    const period = thisPeriod();
    const key = `${period.slice(2)}-${period.slice(0, 2)}`;
    const save = async (click: () => Promise<void>) => {
      const download = page.waitForEvent('download');
      await click();
      const file = await download;
      const where = path.join(OUTPUT, `books-${file.suggestedFilename()}`);
      await file.saveAs(where);
      return { name: file.suggestedFilename(), bytes: readFileSync(where) };
    };

    await page.goto(`/books?area=accounts&section=reports&period=${period}`);
    await waitForText(page, 'Paisa check', 'reports-day-book');
    const dayBook = await save(() => page.getByRole('button', { name: 'Download CSV' }).click());
    expect(dayBook.name).toBe(`day-book-${key}.csv`);
    const dayBookText = dayBook.bytes.toString('utf8');
    expect(dayBookText).toContain('Date,Voucher,Source,Narration,Account,Account name,Party,Debit,Credit\r\n');
    expect(dayBookText).toMatch(/,MANUAL,Paisa check,BANK,Bank,,0\.20,0\.00\r\n/);

    await page.goto(`/books?area=accounts&section=trial-balance&period=${period}`);
    await waitForText(page, 'Trial balance · balanced', 'trial-balance-files');
    const sheet = await save(() => page.getByRole('button', { name: 'Excel (groups)' }).click());
    expect(sheet.name).toBe(`group-summary-${key}.xls`);
    expect(sheet.bytes.toString('utf8')).toContain('<th>Group / Ledger</th>');
    await waitForText(page, 'Trial balance export downloaded.', 'sheet-saved');
    const pdf = await save(() => page.getByRole('button', { name: 'PDF (ledgers)' }).click());
    expect(pdf.name).toBe(`trial-balance-${key}.pdf`);
    expect(pdf.bytes.subarray(0, 5).toString()).toBe('%PDF-');
    const pdfText = execFileSync('pdftotext', ['-layout', path.join(OUTPUT, `books-${pdf.name}`), '-']).toString();
    expect(pdfText).toContain('Sharma Stores — Trial balance · ' + key);
    expect(pdfText).toMatch(/SALES\s+Sales\s+INCOME/);

    await page.goto(`/books?area=overview&section=trial-balance&period=${period}`);
    await waitForText(page, 'Ready for CA review', 'close-ready');
    await page.getByRole('button', { name: 'Close this month & download CA pack' }).click();
    await waitForText(page, 'CA pack ready — download all 10 files as ZIP or open Export jobs.', 'closed');
    await photograph(page, 'books-overview-closed');
    const pack = await save(() => page.getByRole('button', { name: 'Download all 10 (ZIP)' }).click());
    expect(pack.name).toBe(`ca-pack-${period}.zip`);

    // Each file in the pack is the one the cloud made, by the SHA-256 its export job lists.
    const dir = mkdtempSync(path.join(os.tmpdir(), 'kx-ca-pack-'));
    execFileSync('unzip', ['-q', path.join(OUTPUT, `books-${pack.name}`), '-d', dir]);
    const jobs = (await shopFetch(page, '/api/v1/exports')).json.data as { fileName: string; checksum: string; templateId: string }[];
    const packJobs = jobs.filter((j) => j.templateId === 'CA_PACKAGE');
    expect(packJobs).toHaveLength(10);
    expect(readdirSync(dir).sort()).toEqual([...packJobs.map((j) => j.fileName), 'SHA256SUMS', 'manifest.json'].sort());
    for (const job of packJobs) {
      expect(createHash('sha256').update(readFileSync(path.join(dir, job.fileName))).digest('hex')).toBe(job.checksum);
    }

    // Closed books take no more manual journals.
    await page.goto(`/books?area=setup&section=periods&period=${period}`);
    const closedRow = page.locator('tr', { has: page.getByText(key, { exact: true }) });
    await closedRow.getByText('SOFT_LOCKED').waitFor({ timeout: 30_000 });
    await closedRow.scrollIntoViewIfNeeded();
    await photograph(page, 'books-periods-closed');
  });

  it('lists the export jobs with their digests and downloads one that matches', async () => {
    const { page } = browser;
    const period = thisPeriod();
    await page.goto(`/books?area=setup&section=export-jobs&period=${period}`);
    await waitForText(page, 'Recent jobs with checksum verification metadata', 'export-jobs');
    await page.getByTestId('export-job').first().waitFor({ timeout: 30_000 });
    await page.getByLabel('Format').selectOption('CSV');
    await page.getByRole('button', { name: 'Generate export' }).click();
    await waitForText(page, 'Export ready — ', 'export-ready');
    const jobs = (await shopFetch(page, '/api/v1/exports')).json.data as { id: string; fileName: string; checksum: string; exportType: string; format: string }[];
    const made = jobs.find((j) => j.exportType === 'TRIAL_BALANCE' && j.format === 'CSV');
    expect(made).toBeTruthy();
    // Every job is listed with its status, size, digest and retention.
    await expect.poll(() => page.getByTestId('export-job').count(), { timeout: 30_000 }).toBe(jobs.length);
    const row = page.getByTestId('export-job').filter({ hasText: made!.fileName }).first();
    await row.getByText(`SHA-256: ${made!.checksum.slice(0, 16)}…`).waitFor();
    await row.getByText('Retained until', { exact: false }).waitFor();
    await photograph(page, 'books-export-jobs');
    const download = page.waitForEvent('download');
    await row.getByRole('button', { name: 'Download' }).click();
    const file = await download;
    expect(file.suggestedFilename()).toBe(made!.fileName);
    const where = path.join(OUTPUT, `books-export-${made!.fileName}`);
    await file.saveAs(where);
    expect(createHash('sha256').update(readFileSync(where)).digest('hex')).toBe(made!.checksum);
  });

  it('closes last financial year and opens this one with its balances', async () => {
    const { page } = browser;
    const period = thisPeriod();
    const india = new Date(Date.now() + 330 * 60_000);
    const thisYear = india.getUTCMonth() >= 3 ? india.getUTCFullYear() : india.getUTCFullYear() - 1;
    const label = (start: number) => `${start}-${String((start + 1) % 100).padStart(2, '0')}`;
    const last = label(thisYear - 1);
    // A bill and a power bill of last year: ₹500 of sales and ₹150.25 of expense.
    await cloud.seedShopRecords(DEMO_SHOP.id, {
      sales: [
        {
          id: 'books-e2e-last-year',
          billNumber: 'SS/T/LY1',
          invoiceKind: 'TAX',
          paymentMethod: 'CASH',
          totalRupees: 590,
          pricingJson: { cgstRupees: 45, sgstRupees: 45 },
          createdAt: `${thisYear - 1}-08-10T06:30:00.000Z`,
          items: [{ name: 'Toor Dal', qty: 1, priceRupees: 590 }],
        },
      ],
      expenses: [{ id: 'books-e2e-last-power', amountPaise: '15025', paymentMethod: 'CASH', expenseDate: `${thisYear - 1}-08-31`, title: 'Electricity' }],
    });

    await page.goto(`/books?area=accounts&section=reports&period=${period}`);
    await waitForText(page, `Fiscal year: ${last}`, 'year-end-preview');
    await waitForText(page, `Net profit: ${RUPEES.format(349.75)}`, 'year-end-profit');
    await waitForText(page, 'Open periods: 12', 'year-end-open');
    await photograph(page, 'books-year-end', 'Run year-end close');
    page.once('dialog', (dialog) => {
      expect(dialog.message()).toBe('Hard-lock all periods in this fiscal year and post closing journal?');
      void dialog.accept();
    });
    await page.getByRole('button', { name: 'Run year-end close' }).click();
    await waitForText(page, 'Fiscal year closed and periods hard-locked.', 'year-closed');

    const periods = (await shopFetch(page, '/api/v1/accounting/periods')).json.data as { fiscalYearLabel: string; status: string }[];
    const lastYear = periods.filter((p) => p.fiscalYearLabel === last);
    expect(lastYear).toHaveLength(12);
    expect(lastYear.every((p) => p.status === 'HARD_LOCKED')).toBe(true);
    const bs = (await shopFetch(page, '/api/v1/books/reports?report=balance-sheet')).json.data as { balanced: boolean };
    expect(bs.balanced).toBe(true);

    await page.goto(`/books?area=setup&section=periods&period=${period}`);
    await waitForText(page, `FY ${label(thisYear)} · carried from FY ${last} · as of ${thisYear}-04-01`, 'opening');
    await photograph(page, 'books-fiscal-opening');
    await page.getByRole('button', { name: 'Looks correct — confirm opening' }).click();
    await waitForText(page, 'Opening balances confirmed for this fiscal year.', 'opening-confirmed');
    await page.getByRole('button', { name: 'Confirmed' }).waitFor();
  });
});
