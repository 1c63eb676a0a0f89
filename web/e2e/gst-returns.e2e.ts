// The month's GST returns in real Chromium against the cloud stand-in, as the demo owner, for May
// 2026 (the demo's purchases; two tax bills written for the month): the GSTR-1 and GSTR-2 rows
// are the sums of those documents; GSTR-1 goes draft → reviewed → frozen → filed with the sandbox
// ARN; its download with a pre-flight warning asks first and saves
// "GSTR1_<GSTIN>_052026.json"; the demo's GSTR-2B file imports and verifies to its one mismatch;
// the export section previews GSTR-1, GSTR-3B and the imported GSTR-2B on screen.
// Photographed at both window sizes (e2e/output/).
import { readFileSync } from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn } from './harness/cloud';
import { DEMO_OWNER, DEMO_SHOP } from './harness/demo';
import { photograph, signInAs, waitForPageText } from './harness/photos';

const PERIOD = '052026';
const SEED = path.resolve(__dirname, '..', '..', 'cloud-dev', 'seed');
const DEMO_GSTIN = '08AAKFS4321M1ZV';

let cloud: CloudStandIn;
let browser: BrowserSession;

beforeAll(async () => {
  cloud = await CloudStandIn.start();
  browser = await openBrowser(cloud);
  await signInAs(browser.page, DEMO_OWNER);
});

afterAll(async () => {
  await browser?.close();
  await cloud?.stop();
});

const waitForText = (page: Page, text: string, name: string) => waitForPageText(page, text, `gst-${name}`);

/** The cells of a summary row by its label, as the page shows them. */
async function summaryRow(page: Page, label: string): Promise<string[]> {
  const row = page.getByTestId('gst-summary').locator('tbody tr', { hasText: label }).first();
  return (await row.locator('td').allTextContents()).map((c) => c.trim());
}

// As the page writes rupees: Indian grouping, up to two decimals.
const inr = (paise: number) => `₹${(paise / 100).toLocaleString('en-IN', { maximumFractionDigits: 2 })}`;

interface SeedPurchase {
  intent: string;
  supplierId: string;
  purchaseDate: string;
  taxRupees: number;
  lines: { quantity: number; rateRupees: number }[];
}

describe('GST returns', () => {
  it('prepares, files, exports and reconciles the month', async () => {
    const { page } = browser;
    const sale = (id: string, total: number, tax: number, gstin: string | null) => ({
      id,
      billNumber: `SS/T/${id}`,
      invoiceKind: 'TAX',
      paymentMethod: 'CASH',
      totalRupees: total,
      pricingJson: { cgstRupees: tax / 2, sgstRupees: tax / 2 },
      createdAt: '2026-05-10T06:00:00.000Z',
      items: [{ name: 'Toor Dal', qty: 1, priceRupees: total }],
      ...(gstin ? { customerGstin: gstin } : {}),
    });
    const written = await cloud.request('POST', '/_test/shop/records', {
      orgId: DEMO_SHOP.id,
      records: { sales: [sale('gst-e2e-b2b', 1180, 180, '08AAAPS0000A1ZP'), sale('gst-e2e-b2c', 236, 36, null)] },
    });
    expect(written.status).toBe(201);

    // GSTR-1: the two bills; GSTR-2: the demo's registered May purchase.
    await page.goto(`/books?area=gst&section=registers&period=${PERIOD}`);
    await page.getByRole('button', { name: 'Sync tax register' }).click();
    await waitForText(page, 'Tax register synced —', 'sync');
    await waitForText(page, 'GSTR-1 GST Summary', 'gstr1');
    expect(await summaryRow(page, 'B2B invoices')).toEqual(['B2B invoices', '1', inr(100000), inr(9000), inr(9000), '—', '—', inr(18000), inr(118000)]);
    expect(await summaryRow(page, 'B2C invoices')).toEqual(['B2C invoices', '1', inr(20000), inr(1800), inr(1800), '—', '—', inr(3600), inr(23600)]);
    expect((await summaryRow(page, 'Total')).slice(1)).toEqual(['2', inr(120000), inr(10800), inr(10800), '—', '—', inr(21600), inr(141600)]);
    await photograph(page, 'gst-registers-gstr1');

    const demo = JSON.parse(readFileSync(path.join(SEED, 'demo.json'), 'utf8')) as {
      organizations: { purchases: SeedPurchase[]; records: { suppliers: { id: string; gstNumber: string | null }[] } }[];
    };
    const org = demo.organizations[0]!;
    const registered = new Set(org.records.suppliers.filter((s) => s.gstNumber).map((s) => s.id));
    const mayB2b = org.purchases.filter((p) => p.intent === 'post' && p.purchaseDate.startsWith('2026-05') && registered.has(p.supplierId));
    const taxable = mayB2b.reduce((sum, p) => sum + p.lines.reduce((s, l) => s + Math.round(l.quantity * l.rateRupees * 100), 0), 0);
    const tax = mayB2b.reduce((sum, p) => sum + Math.round(p.taxRupees * 100), 0);
    await page.getByRole('tab', { name: 'GSTR-2 (Inward)' }).click();
    await waitForText(page, 'GSTR-2 GST Summary', 'gstr2');
    const inward = await summaryRow(page, 'B2B inward supplies');
    expect(inward.slice(0, 3)).toEqual(['B2B inward supplies', String(mayB2b.length), inr(taxable)]);
    expect(inward[7]).toBe(inr(tax));
    await photograph(page, 'gst-registers-gstr2');

    // GSTR-1 through every step to the sandbox filing.
    await page.goto(`/books?area=gst&section=return-prep&period=${PERIOD}`);
    const row = page.getByTestId('prep-GSTR1');
    await row.getByRole('button', { name: 'Build draft' }).click();
    await waitForText(page, 'GSTR1 preparation updated (draft).', 'draft');
    await row.getByText('Status: DRAFT').waitFor();
    await photograph(page, 'gst-return-prep-draft');
    await row.getByRole('button', { name: 'Mark reviewed' }).click();
    await row.getByText('Status: REVIEWED').waitFor();
    await row.getByRole('button', { name: 'Freeze' }).click();
    await row.getByText('Ready for portal filing').waitFor();
    await row.getByRole('button', { name: 'File on portal (sandbox)' }).click();
    await waitForText(page, 'GSTR1 filed (sandbox) — ARN SANDBOX-GSTR1-052026-', 'filed');
    await row.getByText(/Portal ARN: SANDBOX-GSTR1-052026-\d{6}/).waitFor();
    await row.getByText(/Status: FILED_RECORD · Filed/).waitFor();
    await page.getByTestId('gst-filing-attempts').getByText(/GSTR1 · FILED · ARN SANDBOX-/).waitFor();
    await photograph(page, 'gst-return-prep-filed');

    // The download carries the item without an HSN/SAC code: asked first, then saved.
    await page.goto(`/books?area=gst&section=export&period=${PERIOD}`);
    const download = page.getByTestId('gst-download-GSTR1');
    await download.getByText('1 warning — review before portal filing').waitFor({ timeout: 30_000 });
    const asked: string[] = [];
    page.once('dialog', (dialog) => {
      asked.push(dialog.message());
      void dialog.accept();
    });
    const [saved] = await Promise.all([page.waitForEvent('download'), download.getByRole('button', { name: 'Download' }).click()]);
    expect(asked).toHaveLength(1);
    expect(asked[0]).toMatch(/^Pre-flight found 1 warning for GSTR-1 \(Outward sales\):\n\n• 1 item\(s\) have no HSN\/SAC code\.\n\nDownload anyway\? Fix these before portal filing\.$/);
    expect(saved.suggestedFilename()).toBe(`GSTR1_${DEMO_GSTIN}_${PERIOD}.json`);
    const file = JSON.parse(readFileSync((await saved.path())!, 'utf8')) as { returnType: string; gstin: string; rows: { id: string; count: number }[] };
    expect(file.returnType).toBe('GSTR1');
    expect(file.gstin).toBe(DEMO_GSTIN);
    expect(file.rows.find((r) => r.id === 'total')?.count).toBe(2);
    await waitForText(page, 'GSTR1 JSON ready for 052026. Share with your CA — portal filing is manual. 1 compliance note(s) acknowledged.', 'exported');
    await photograph(page, 'gst-export');

    // The demo's GSTR-2B file: imported, verified, its one mismatch listed.
    await page.goto(`/books?area=accounts&section=input-reconciliation&period=${PERIOD}`);
    await page.getByLabel('GSTR-2B JSON').fill(readFileSync(path.join(SEED, 'gstr2b-2026-05.json'), 'utf8'));
    await page.getByRole('button', { name: 'Import GSTR-2B' }).click();
    await waitForText(page, 'GSTR-2B imported: 1 B2B invoice(s).', 'imported');
    await page.getByRole('button', { name: 'Run books ↔ GSTR-2B verification' }).click();
    await waitForText(page, 'Books ↔ GSTR-2B verification complete.', 'verified');
    await waitForText(page, 'Run summary: 0 matched, 1 amount mismatch, 0 missing in books, 0 not in 2B yet.', 'summary');
    const issue = page.getByTestId('input-reconciliation').locator('tr', { hasText: 'MF-2231' });
    await issue.getByText('MISMATCH').waitFor();
    await issue.getByText('Correct the purchase register or obtain a revised supplier invoice before export.').waitFor();
    await page.getByTestId('trust-dashboard').getByText(/\[BLOCKER\] Taxable value or tax amount differs/).waitFor();
    await photograph(page, 'gst-input-reconciliation');

    // The export section's previews: GSTR-1 as its summary, GSTR-3B from the books, and the
    // imported 2B file invoice by invoice.
    await page.goto(`/books?area=gst&section=export&period=${PERIOD}`);
    const preview = page.getByTestId('gst-preview');
    await preview.getByText('GSTR-1 GST Summary').waitFor({ timeout: 30_000 });
    expect((await summaryRow(page, 'Total')).slice(1)).toEqual(['2', inr(120000), inr(10800), inr(10800), '—', '—', inr(21600), inr(141600)]);
    await page.getByRole('tab', { name: 'GSTR-3B' }).click();
    await preview.getByText('3.1 Outward supplies and tax liability').waitFor();
    const outward = (await preview.getByTestId('gst-preview-section-3.1').locator('tbody td').allTextContents()).map((c) => c.trim());
    expect(outward).toEqual(['Outward taxable supplies', '₹1,200.00', '₹0.00', '₹108.00', '₹108.00']);
    await photograph(page, 'gst-preview-gstr3b');
    await page.getByRole('tab', { name: 'GSTR-2B' }).click();
    await preview.getByText('MF-2231').waitFor();
    await preview.getByRole('link', { name: 'Go to GSTR-2B import' }).waitFor();
    await photograph(page, 'gst-preview-gstr2b');

    await page.goto(`/books?area=accounts&section=purchase-reconciliation&period=${PERIOD}`);
    await page.getByRole('tab', { name: 'All' }).click();
    await page.getByTestId('purchase-reconciliation').getByText('Mode: PO + goods receipt + bill').waitFor({ timeout: 30_000 });
    await page.getByTestId('purchase-reconciliation').getByText('GT/1187').waitFor();
    await photograph(page, 'gst-purchase-reconciliation');
  }, 240_000);
});
