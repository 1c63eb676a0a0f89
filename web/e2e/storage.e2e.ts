// Preparing a PC for offline billing in real Chromium against the cloud stand-in, then billing with
// the network gone and syncing when it returns. Inside "the shell" the page's bridge runs the real
// shell's commands (tools/shell-invoke) on a private data folder, so the tokens and the shop
// snapshot really go through the protected files.
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn } from './harness/cloud';
import { DEMO_OWNER, DEMO_SHOP } from './harness/demo';
import { QUIET_PAGE } from './harness/paths';
import { exposeShell, inPageGlobal, installShellBridge, PrivateShell } from './harness/shellBridge';
import { bundleStorage, STORAGE_GLOBAL } from './storage.bundle';

const READY_TEXT =
  'This PC is ready for offline billing. You can disconnect and continue working; changes will sync when you are back online.';

let cloud: CloudStandIn;
let browser: BrowserSession;
let storageScript: string;
let shell: PrivateShell;

const shellInvoke = (command: string, args?: unknown) => shell.invoke(command, args);

beforeAll(async () => {
  shell = PrivateShell.create('kx-storage-', { ownConfig: true });
  [cloud, storageScript] = await Promise.all([CloudStandIn.start(), bundleStorage()]);
  browser = await openBrowser(cloud);
  await exposeShell(browser.page, shell);
});

afterAll(async () => {
  await browser?.close();
  await cloud?.stop();
  shell?.remove();
});

beforeEach(async () => {
  await browser.setOnline(true);
  await cloud.reset();
  await shellInvoke('clear_native_tokens');
  await browser.page.goto(QUIET_PAGE);
  await browser.page.evaluate(() => {
    localStorage.clear();
    sessionStorage.clear();
  });
});

type Kx = Record<string, (...args: unknown[]) => unknown> & {
  useAuthStore: { getState(): Record<string, unknown> };
  useSyncStore: { getState(): Record<string, unknown> };
  getLocalDb(): Record<string, (...args: unknown[]) => Promise<unknown>>;
};

/** Runs `body(kx, arg)` in the page. */
function inPage<T, A = undefined>(body: (kx: Kx, arg: A) => T | Promise<T>, arg?: A): Promise<T> {
  return inPageGlobal(browser.page, STORAGE_GLOBAL, body, arg);
}

/** A shell page: the bundled code behind a bridge to the real shell commands, signed in as the owner. */
async function openShellPageSignedIn(): Promise<void> {
  const { page } = browser;
  await page.addScriptTag({ content: storageScript });
  await installShellBridge(page);
  await page.evaluate((globalName) => {
    const kx = (window as unknown as Record<string, Record<string, () => void>>)[globalName]!;
    kx.connectSessionAccessToken!();
    kx.registerLocalFirstApi!();
    kx.registerLocalWriters!();
  }, STORAGE_GLOBAL);
  const outcome = await inPage((kx, owner) => kx.signInWithPassword!(owner), { email: DEMO_OWNER.email, password: DEMO_OWNER.password });
  expect(outcome).toEqual({ kind: 'signed-in' });
}

describe('a PC prepared for offline billing', () => {
  it('downloads branches and the catalogue through the page, then bills offline and syncs the bill when back online', async () => {
    await cloud.request('POST', '/_test/sync/inventory', { orgId: DEMO_SHOP.id, count: 3, quantity: 10, branchId: DEMO_SHOP.mainBranchId });
    await openShellPageSignedIn();
    await cloud.clearRequests();

    // The page itself: the preparation card's button.
    await browser.page.evaluate((globalName) => {
      const host = document.createElement('div');
      host.id = 'storage-page';
      document.body.replaceChildren(host);
      (window as unknown as Record<string, { mountStoragePage(e: Element): void }>)[globalName]!.mountStoragePage(host);
    }, STORAGE_GLOBAL);
    await browser.page.getByRole('button', { name: 'Prepare for offline' }).click();
    await browser.page.getByText(READY_TEXT).waitFor({ timeout: 30_000 });
    await browser.page.getByText('Ready — offline billing is enabled on this PC.').waitFor();
    await browser.page.getByRole('button', { name: 'Re-prepare offline data' }).waitFor();

    const asked = (await cloud.requests()).map((r) => `${r.method} ${r.path}${r.query.fullCatalog ? ` fullCatalog=${r.query.fullCatalog}` : ''}`);
    expect(asked).toContain('GET /api/v1/shop/branches');
    expect(asked).toContain('GET /api/v1/sync/pull fullCatalog=1');
    expect(asked).toContain('GET /api/v1/storage/usage');
    const prepared = await inPage(async (kx, orgId) => ({
      flag: kx.isDesktopOfflinePrepared!(orgId),
      meta: (await kx.getLocalDb().getMeta!(orgId)) as { catalogSynced?: boolean } | null,
      // The demo shop's own catalogue comes down too; the three rows written above are among it.
      stock: ((await kx.getLocalDb().getAll!('inventory', orgId)) as { id: string }[]).filter((row) => row.id.startsWith('inv-')).length,
      branch: kx.getActiveBranchId!(),
    }), DEMO_SHOP.id);
    expect(prepared).toMatchObject({ flag: true, meta: { catalogSynced: true }, stock: 3, branch: DEMO_SHOP.mainBranchId });

    // No network: the bill is answered by the device and waits in the outbox.
    await browser.setOnline(false);
    await cloud.clearRequests();
    const bill = await inPage(async (kx, orgId) => {
      const sale = (await kx.apiFetch!('/api/v1/shop/sales', {
        method: 'POST',
        body: JSON.stringify({
          invoiceKind: 'TAX',
          paymentMethod: 'CASH',
          items: [{ inventoryItemId: 'inv-000001', qty: 2, unitPriceRupees: 10 }],
        }),
      })) as { id: string; billNumber: string };
      const db = kx.getLocalDb();
      const stock = (await db.getById!('inventory', 'inv-000001')) as { quantity: number };
      const outbox = (await db.listOutbox!(orgId)) as {
        id: string;
        kind: string;
        status: string;
      }[];
      return { sale, stock: stock.quantity, outbox: outbox.map((row) => ({ id: row.id, kind: row.kind, status: row.status })) };
    }, DEMO_SHOP.id);
    expect(bill.stock).toBe(8);
    expect(bill.outbox).toEqual([{ id: bill.sale.id, kind: 'sale.create', status: 'PENDING' }]);
    expect(await cloud.requests()).toEqual([]);

    // Back online: one forced run pushes the bill.
    await browser.setOnline(true);
    const after = await inPage(async (kx, { orgId, saleId }) => {
      await kx.runSync!(orgId, { force: true });
      const rows = (await kx.getLocalDb().listOutbox!(orgId)) as unknown[];
      const sale = (await kx.getLocalDb().getById!('sales', saleId)) as { _pendingSync?: boolean; billNumber?: string };
      return { waiting: rows.length, pending: kx.useSyncStore.getState().pending, pendingMark: sale._pendingSync ?? false };
    }, { orgId: DEMO_SHOP.id, saleId: bill.sale.id });
    expect(after).toEqual({ waiting: 0, pending: 0, pendingMark: false });
    const summary = await cloud.request<{ data: { sales: number; kinds: Record<string, { applications: number }> } }>(
      'GET',
      `/_test/sync/summary?orgId=${DEMO_SHOP.id}`,
    );
    expect(summary.json?.data.kinds['sale.create']?.applications).toBe(1);

    // The shell keeps the organisation's snapshot, bill included, sealed on disk (saved a moment after the last write).
    let snapshot = '';
    for (let tries = 0; tries < 40 && !snapshot.includes(bill.sale.id); tries += 1) {
      await new Promise((resolve) => setTimeout(resolve, 250));
      const stored = await shellInvoke('load_shop_db', { orgId: DEMO_SHOP.id });
      const text = stored.ok ? (JSON.parse(stored.text) as string | null) : null;
      snapshot = text ? Buffer.from(text, 'base64').toString('utf8') : '';
    }
    expect(JSON.parse(snapshot)).toMatchObject({ version: 1, orgId: DEMO_SHOP.id, meta: { catalogSynced: true } });
    expect(snapshot).toContain(bill.sale.id);
    const orgFolder = path.join(shell.dataHome, 'Tessaron', DEMO_SHOP.id);
    const files = readdirSync(orgFolder);
    expect(files).toContain('shop.sqlite');
    for (const file of files) expect(readFileSync(path.join(orgFolder, file)).includes(bill.sale.id), file).toBe(false);
  });

  it('refuses to prepare while the browser is offline and leaves the PC unprepared', async () => {
    await openShellPageSignedIn();
    await browser.setOnline(false);
    const result = await inPage((kx, orgId) => kx.prepareDesktopForOffline!(orgId), DEMO_SHOP.id);
    expect(result).toEqual({ ok: false, message: 'Internet connection is required to prepare this PC for offline use.' });
    expect(await inPage((kx, orgId) => kx.isDesktopOfflinePrepared!(orgId), DEMO_SHOP.id)).toBe(false);
  });
});
