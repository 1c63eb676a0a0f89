// Switching branch in real Chromium against the cloud stand-in: the branch configuration comes
// from the stand-in, and what the next shop request carries is read from its request log.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { BRANCH_GLOBAL, bundleBranch } from './branch.bundle';
import { openBrowser, type BrowserSession } from './harness/browser';
import { CloudStandIn } from './harness/cloud';
import { DEMO_CASHIER, DEMO_OWNER, DEMO_SHOP } from './harness/demo';
import { postJson } from './harness/pageFetch';

let cloud: CloudStandIn;
let browser: BrowserSession;
let branchScript: string;

beforeAll(async () => {
  [cloud, branchScript] = await Promise.all([CloudStandIn.start(), bundleBranch()]);
  browser = await openBrowser(cloud);
});

afterAll(async () => {
  await browser?.close();
  await cloud?.stop();
});

beforeEach(async () => {
  await browser.setOnline(true);
  await browser.context.clearCookies();
  await cloud.reset();
});

const SHOP_REQUEST = '/api/v1/shop/branches';

/** Opens a page signed in as the account, with nothing stored from before and the branch code loaded. */
async function signedInPage(account: { email: string; password: string }): Promise<void> {
  const { page } = browser;
  await page.goto('/login');
  await page.evaluate(() => localStorage.clear());
  const signIn = await postJson(page, '/api/v1/auth/login', { email: account.email, password: account.password });
  expect(signIn.ok && signIn.status).toBe(200);
  await page.addScriptTag({ content: branchScript });
}

interface StepResult {
  chosen: string | null;
  switched: boolean;
  active: string | null;
  events: string[];
}

/**
 * In the page: read the configuration, let the top bar choose, send a shop request, switch to
 * `target` on the inventory page and send the next shop request.
 */
function chooseAndSwitch(target: string): Promise<StepResult> {
  return browser.page.evaluate(
    async ({ globalName, orgId, target, shopRequest }) => {
      const kx = (window as unknown as Record<string, Record<string, (...args: unknown[]) => unknown>>)[globalName]!;
      const events: string[] = [];
      window.addEventListener('dravelle:branch-changed', (event) => events.push((event as CustomEvent).detail.branchId));
      kx.setActiveOrganizationId!(orgId);
      const config = await kx.fetchShopBranchConfig!(orgId);
      const chosen = kx.applyTopBarBranchChoice!(config) as string | null;
      await kx.apiFetch!(shopRequest);
      const QueryClient = kx.QueryClient as unknown as new () => unknown;
      const switched = kx.switchActiveBranch!(target, { config, queryClient: new QueryClient(), pathname: '/shop/b/_/inventory' }) as boolean;
      await kx.apiFetch!(shopRequest);
      return { chosen, switched, active: kx.getActiveBranchId!() as string | null, events };
    },
    { globalName: BRANCH_GLOBAL, orgId: DEMO_SHOP.id, target, shopRequest: SHOP_REQUEST },
  );
}

async function branchHeaders(): Promise<(string | undefined)[]> {
  return (await cloud.requests())
    .filter((r) => r.path === SHOP_REQUEST && r.query.config === undefined)
    .map((r) => r.headers['x-branch-id']);
}

describe('switching branch in the browser', () => {
  it('changes the branch the next shop request carries', async () => {
    await signedInPage(DEMO_OWNER);
    const result = await chooseAndSwitch(DEMO_SHOP.stationBranchId);
    // Multi-store is on and the owner may see every branch: the top bar starts on "all".
    expect(result.chosen).toBe('all');
    expect(result.switched).toBe(true);
    expect(result.active).toBe(DEMO_SHOP.stationBranchId);
    expect(result.events).toEqual(['all', DEMO_SHOP.stationBranchId]);
    expect(await branchHeaders()).toEqual(['all', DEMO_SHOP.stationBranchId]);
  });

  it('keeps a cashier in their branch in the page and at the stand-in', async () => {
    await signedInPage(DEMO_CASHIER);
    const result = await chooseAndSwitch('all');
    expect(result.chosen).toBe(DEMO_SHOP.mainBranchId);
    expect(result.switched).toBe(false);
    expect(result.active).toBe(DEMO_SHOP.mainBranchId);
    expect(await branchHeaders()).toEqual([DEMO_SHOP.mainBranchId, DEMO_SHOP.mainBranchId]);
    // Where no page holds the cashier back, the stand-in does.
    const sent = await browser.page.evaluate(async (orgId) => {
      const res = await fetch('/api/v1/books/status', { headers: { 'X-Organization-Id': orgId, 'X-Branch-Id': 'all' } });
      return { status: res.status, body: await res.json() };
    }, DEMO_SHOP.id);
    expect(sent).toMatchObject({ status: 403, body: { error: { code: 'BRANCH_NOT_ALLOWED', message: 'All branches view is not allowed.' } } });
  });
});
