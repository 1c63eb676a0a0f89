// Orders, goods receipts, supplier notes and the bill that links them, in real Chromium against the
// cloud stand-in, as the owner: an order made and printed, its delivery received against it (no
// stock moves) and printed, the bill linking both raising stock once, with a similar-named new line
// settled as a new size of the existing product, and a debit note split by the two GSTINs.
// Pages photographed at both window sizes; both print layouts rendered to PDF pages (e2e/output/).
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn } from './harness/cloud';
import { DEMO_OWNER, DEMO_SHOP } from './harness/demo';
import { pageFetch } from './harness/pageFetch';
import { PHOTO_OUTPUT, photograph, signInAs } from './harness/photos';

const SUGAR = 'demo-item-04-loose-sugar';
const SHOP_HEADERS = { 'Content-Type': 'application/json', 'X-Organization-Id': DEMO_SHOP.id, 'X-Branch-Id': DEMO_SHOP.mainBranchId };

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

async function shopGet<T>(page: Page, urlPath: string): Promise<T> {
  const answer = await pageFetch(page, urlPath, { method: 'GET', headers: SHOP_HEADERS });
  if (!answer.ok) throw new Error(answer.error);
  return (answer.json as { data: T }).data;
}

async function stockRows(page: Page) {
  return shopGet<{ id: string; name: string; size?: string | null; productId?: string; quantity: number }[]>(page, '/api/v1/shop/inventory');
}

async function waitFor(page: Page, text: string | RegExp, name: string): Promise<void> {
  await page.getByText(text).first().waitFor({ timeout: 30_000 }).catch(async (error: unknown) => {
    await page.screenshot({ path: path.join(PHOTO_OUTPUT, `debug-${name}.png`) });
    throw new Error(`${String(error)} at ${page.url()}: ${(await page.textContent('main'))?.slice(0, 500)}`);
  });
}

/**
 * "Print / PDF" through the page's own print: the dialog is replaced by a probe that keeps the page
 * as it stood while printing; that very page (scripts left out) is then printed by Chromium to PDF,
 * whose first page is written as a PNG to look at.
 */
async function printAndRender(page: Page, testId: string, name: string): Promise<void> {
  await page.evaluate(() => {
    const probe = window as unknown as { printed: { printMode: boolean; lifted: string | null; html: string }[] };
    probe.printed = [];
    window.print = () => {
      probe.printed.push({
        printMode: document.body.classList.contains('printing-shop-invoice'),
        lifted: document.body.lastElementChild?.getAttribute('data-testid') ?? null,
        html: document.documentElement.outerHTML,
      });
    };
  });
  await page.getByRole('button', { name: 'Print / PDF' }).click();
  await page.waitForFunction(() => (window as unknown as { printed: unknown[] }).printed.length === 1);
  const [printed] = await page.evaluate(() => (window as unknown as { printed: { printMode: boolean; lifted: string | null; html: string }[] }).printed);
  expect({ printMode: printed!.printMode, lifted: printed!.lifted }).toEqual({ printMode: true, lifted: testId });
  await page.setContent(printed!.html.replace(/<script[\s\S]*?<\/script>/g, ''), { waitUntil: 'load' });
  const pdf = path.join(PHOTO_OUTPUT, `${name}.pdf`);
  writeFileSync(pdf, await page.pdf({ preferCSSPageSize: true, printBackground: true }));
  execFileSync('pdftoppm', ['-png', '-r', '60', '-f', '1', '-l', '1', '-singlefile', pdf, path.join(PHOTO_OUTPUT, name)]);
  await page.reload();
}

describe('procurement', () => {
  it('orders, receives, bills the receipt once and notes a rate revision', async () => {
    const { page } = browser;
    await signInAs(page, DEMO_OWNER);
    page.on('dialog', (dialog) => void dialog.accept());
    const before = (await stockRows(page)).find((row) => row.id === SUGAR)!;

    await page.goto('/shop/b/_/purchases/orders');
    await waitFor(page, 'PO/26-27/0001', 'orders');
    await photograph(page, 'procurement-orders');
    await page.getByRole('button', { name: 'New order' }).click();
    await waitFor(page, 'Items to order', 'order-form');
    await page.getByLabel('Supplier *').selectOption({ label: 'Mehta Foods · 27AAGCM5678L1ZR' });
    await page.getByLabel('Product *').fill('Loose Sugar');
    await page.getByLabel('Qty *').fill('4');
    await page.getByLabel('Rate (₹) *').fill('36');
    await page.getByLabel('GST%').fill('5');
    await page.getByLabel('Notes (optional)').fill('Deliver by Friday');
    expect(await page.getByTestId('po-estimate').textContent()).toBe('Estimated total: ₹151.2 (incl. GST ₹7.2)');
    await photograph(page, 'procurement-order-form');
    await page.getByRole('button', { name: 'Create purchase order' }).dblclick();
    await waitFor(page, 'Purchase order created', 'order-made');
    expect((await cloud.requests()).filter((r) => r.method === 'POST' && r.path === '/api/v1/procurement/po')).toHaveLength(1);
    const orderNumber = (await shopGet<{ orderNumber: string }[]>(page, '/api/v1/procurement/po'))[0]!.orderNumber;
    expect(orderNumber).not.toBe('PO/26-27/0001');
    await waitFor(page, 'Orders to supplier', 'orders-after');
    await page.getByText(orderNumber).click();
    await waitFor(page, 'Purchase Order', 'order-page');
    expect(await page.getByTestId('po-print').textContent()).toContain('Notes: Deliver by Friday');
    await photograph(page, 'procurement-order');
    await printAndRender(page, 'po-print', 'procurement-po-print');

    await page.goto('/shop/b/_/purchases/receipts/new');
    await waitFor(page, 'Received items', 'receipt-form');
    await page.getByLabel('Supplier *').selectOption({ label: 'Mehta Foods · 27AAGCM5678L1ZR' });
    await page.getByLabel('Link to purchase order (optional)').selectOption({ label: `${orderNumber} (OPEN)` });
    await waitFor(page, 'Lines pre-filled from PO — adjust received qty if partial delivery.', 'prefill');
    expect(await page.getByLabel('Product *').inputValue()).toBe('Loose Sugar');
    await page.getByLabel('Received *').fill('3');
    await photograph(page, 'procurement-receipt-form');
    await page.getByRole('button', { name: 'Save goods receipt' }).click();
    await waitFor(page, 'Goods receipt recorded', 'receipt-made');
    const receiptNumber = (await shopGet<{ receiptNumber: string }[]>(page, '/api/v1/procurement/grn'))[0]!.receiptNumber;
    await waitFor(page, 'Record stock when deliveries arrive', 'receipts-after');
    expect((await stockRows(page)).find((row) => row.id === SUGAR)!.quantity).toBe(before.quantity);
    await photograph(page, 'procurement-receipts');
    await page.getByText(receiptNumber).click();
    await waitFor(page, 'Goods Receipt Note', 'receipt-page');
    await photograph(page, 'procurement-receipt');
    await printAndRender(page, 'grn-print', 'procurement-grn-print');

    await page.goto('/shop/b/_/purchases/new');
    await waitFor(page, 'Supplier & bill', 'purchase-form');
    await page.getByLabel('Supplier', { exact: true }).selectOption({ label: 'Mehta Foods' });
    await page.getByLabel('Link to purchase order (optional)').selectOption({ label: `${orderNumber} (PARTIALLY RECEIVED)` });
    await page.getByLabel('Link to goods receipt (optional)').selectOption({ label: receiptNumber });
    await page.getByLabel('Supplier bill / invoice no.').fill('MF-3001');
    await page.getByLabel('Pick from stock').fill('Loose Sugar');
    await page.getByRole('button', { name: /Loose Sugar/ }).first().click();
    await page.getByLabel('Qty').fill('3');
    await page.getByLabel('Cost ₹').fill('36');
    await page.getByRole('button', { name: 'Add line' }).click();
    await page.getByLabel('New product name').fill('Sugar');
    await page.getByLabel('Qty').fill('1');
    await page.getByLabel('Cost ₹').fill('180');
    await page.getByRole('button', { name: 'Add line' }).click();
    await page.getByRole('button', { name: 'Use line GST' }).click();
    await photograph(page, 'procurement-linked-bill-form');
    await page.getByRole('button', { name: 'Post to ledger' }).click();
    const confirm = page.getByRole('dialog');
    await confirm.getByLabel('I confirm these new products should be added to stock').check();
    await confirm.getByText(/I have reviewed supplier/).click();
    await confirm.getByRole('button', { name: 'Post to ledger' }).click();
    await waitFor(page, 'Link or create inventory', 'link-dialog');
    await waitFor(page, 'Similar products already exist — you can link to a variant or add a new size.', 'link-choice');
    await photograph(page, 'procurement-link-or-create');
    await page.getByRole('button', { name: 'Add as new variant on existing product' }).click();
    await page.getByLabel('Size / variant label').fill('5kg');
    await page.getByRole('button', { name: 'Add variant' }).click();
    await waitFor(page, 'MF-3001', 'bill-posted');

    const after = await stockRows(page);
    expect(after.find((row) => row.id === SUGAR)!.quantity).toBe(before.quantity + 3);
    const newSize = after.filter((row) => row.productId === before.productId && row.size === '5kg');
    expect(newSize.map((row) => row.quantity)).toEqual([1]);
    const receipt = (await shopGet<{ receiptNumber: string; status: string }[]>(page, '/api/v1/procurement/grn')).find((r) => r.receiptNumber === receiptNumber);
    expect(receipt?.status).toBe('BILLED');
    await page.getByRole('row').filter({ hasText: 'MF-3001' }).getByRole('link').first().click();
    await waitFor(page, 'Purchase invoice', 'voucher');
    await waitFor(page, receiptNumber, 'voucher-links');
    // The extra size was not on the receipt: the bill does not match it.
    await waitFor(page, 'MISMATCH', 'voucher-match');
    await photograph(page, 'procurement-linked-voucher');

    await page.goto('/shop/b/_/purchases/notes');
    await waitFor(page, 'Supplier debit', 'notes');
    await photograph(page, 'procurement-notes');
    await page.getByRole('button', { name: 'New debit note' }).click();
    await waitFor(page, 'Why & how much?', 'note-form');
    await page.getByLabel('Supplier *').selectOption({ label: 'Mehta Foods · 27AAGCM5678L1ZR' });
    await page.getByLabel('Link to purchase bill (optional)').selectOption({ index: 1 });
    await page.getByLabel('Details (optional)').fill('revised list');
    await page.getByLabel('Taxable amount (₹) *').fill('1000');
    await page.getByRole('button', { name: 'Save debit note' }).click();
    // The reason is required: nothing is sent without it.
    expect((await cloud.requests()).filter((r) => r.path === '/api/v1/procurement/notes' && r.method === 'POST')).toHaveLength(0);
    await page.getByLabel('Reason *').selectOption('Rate revision — extra amount due');
    expect(await page.getByTestId('note-split').textContent()).toBe('IGST · Maharashtra → Rajasthan');
    expect(await page.getByTestId('note-total').textContent()).toBe('Total: ₹1,180');
    await photograph(page, 'procurement-debit-note');
    await page.getByRole('button', { name: 'Save debit note' }).dblclick();
    await waitFor(page, 'Supplier debit note saved and posted to books', 'note-saved');
    await waitFor(page, 'GST credit/debit notes jab supplier bill adjust kare — books aur GSTR-2 mein reflect hoga', 'notes-after');
    const notes = await shopGet<{ reason: string; igstPaise: string; totalPaise: string }[]>(page, '/api/v1/procurement/notes');
    expect(notes[0]).toMatchObject({ reason: 'Rate revision — extra amount due — revised list', igstPaise: '18000', totalPaise: '118000' });
    expect((await cloud.requests()).filter((r) => r.path === '/api/v1/procurement/notes' && r.method === 'POST')).toHaveLength(1);
  }, 150_000);
});
