// @vitest-environment jsdom
import { beforeEach, describe, expect, it, onTestFinished } from 'vitest';
import { createMemoryLocalDb } from '@/local-first/db/memoryLocalDb';
import type { LocalDbAdapter } from '@/local-first/db/localDbAdapter';
import { isGstinSetupMissing, type BooksStatus } from './booksStatus';
import { booksStatusCacheKey, readBooksStatusCache } from './booksStatusCache';
import { LOCAL_ROUTES } from '@/local-first/api/localRoutes';
import { setSyncHubShellDetection } from '@/local-first/sync/syncHub';
import { fetchBooksStatus, refreshLocalBooksStatusAfterSale, resolveLocalBooksStatus, type BooksStatusOptions } from './fetchBooksStatus';

const ORG = 'org-1';
const cloudStatus: BooksStatus = {
  currentPeriod: '062025',
  gstinConfigured: true,
  unpostedBooks: { unpostedSales: 2, unpostedPurchases: 1 },
  postingQueue: { pendingServerOutbox: 0, unpostedTotal: 3 },
  booksHealth: { unpostedTotal: 3, score: 90 },
};

let db: LocalDbAdapter;
let network: { online: boolean };
let answer: unknown;

const options = (patch: Partial<BooksStatusOptions> = {}): BooksStatusOptions => ({
  db,
  isHub: () => true,
  isOnline: () => network.online,
  fetch: async <T,>() => {
    if (answer instanceof Error) throw answer;
    return answer as T;
  },
  ...patch,
});

async function pendingSale(id: string) {
  await db.putOne('sales', { id, orgId: ORG, data: { id, _pendingSync: true } });
  await db.enqueue({ id, orgId: ORG, kind: 'sale.create', payload: { clientId: id }, status: 'PENDING', createdAt: new Date().toISOString(), attempts: 0 });
}

beforeEach(async () => {
  localStorage.clear();
  db = createMemoryLocalDb();
  network = { online: true };
  answer = cloudStatus;
  for (const id of ['a', 'b', 'c']) await pendingSale(id);
});

describe('books status with the device pending sales', () => {
  it('adds pending sales to the answer but caches the cloud figures; offline again counts each sale once', async () => {
    const online = await fetchBooksStatus(ORG, options());
    expect(online.unpostedBooks).toEqual({ unpostedSales: 5, unpostedPurchases: 1 });
    expect(online.postingQueue?.unpostedTotal).toBe(6);
    expect(online.booksHealth).toEqual({ unpostedTotal: 6, score: 90 });
    expect(readBooksStatusCache(ORG)?.unpostedBooks?.unpostedSales).toBe(2);
    expect(JSON.parse(localStorage.getItem(booksStatusCacheKey(ORG))!).cachedAt).toMatch(/^\d{4}-/);

    network.online = false;
    expect((await fetchBooksStatus(ORG, options())).unpostedBooks?.unpostedSales).toBe(5);
    await pendingSale('d');
    expect((await resolveLocalBooksStatus(ORG, options())).unpostedBooks?.unpostedSales).toBe(6);
  });

  it('counts each pending sale once when the cloud fails and the device answers the read, however often', async () => {
    await fetchBooksStatus(ORG, options());
    // The read falls back to the device's own API (in the shell), which answers from its route table.
    setSyncHubShellDetection(() => true);
    onTestFinished(() => setSyncHubShellDetection(() => false));
    const route = LOCAL_ROUTES.find((r) => r.method === 'GET' && r.path === '/api/v1/books/status')!;
    const fromDevice = options({ fetch: async <T,>() => (await route.answer({ orgId: ORG, db } as never)) as T });
    for (let read = 0; read < 3; read += 1) {
      expect((await fetchBooksStatus(ORG, fromDevice)).unpostedBooks?.unpostedSales).toBe(5);
      expect(readBooksStatusCache(ORG)?.unpostedBooks?.unpostedSales).toBe(2);
    }
  });

  it('falls back to the cache when the cloud fails, and adds no health figures the status lacks', async () => {
    answer = { ...cloudStatus, booksHealth: undefined };
    await fetchBooksStatus(ORG, options());
    answer = new Error('Failed to fetch');
    const status = await fetchBooksStatus(ORG, options());
    expect(status.unpostedBooks?.unpostedSales).toBe(5);
    expect(status.booksHealth).toBeUndefined();
  });

  it('with no network and no cache answers the offline default plus the pending sales', async () => {
    network.online = false;
    expect(await fetchBooksStatus(ORG, options())).toEqual({
      currentPeriod: '',
      gstinConfigured: false,
      unpostedBooks: { unpostedSales: 3 },
      postingQueue: { unpostedTotal: 3 },
    });
  });

  it('counts nothing off a hub', async () => {
    expect((await fetchBooksStatus(ORG, options({ isHub: () => false }))).unpostedBooks?.unpostedSales).toBe(2);
  });

  it('takes the larger of the marked sales and the waiting sale rows', async () => {
    await db.markOutbox('a', 'DONE');
    await db.enqueue({ id: 'e', orgId: ORG, kind: 'sale.create', payload: {}, status: 'ERROR', createdAt: '2025-01-01', attempts: 2 });
    await db.enqueue({ id: 'f', orgId: ORG, kind: 'sale.create', payload: {}, status: 'PENDING', createdAt: '2025-01-01', attempts: 0 });
    network.online = false;
    expect((await resolveLocalBooksStatus(ORG, options())).unpostedBooks?.unpostedSales).toBe(4);
  });

  it('a local sale makes sure something is cached', async () => {
    await refreshLocalBooksStatusAfterSale(ORG);
    expect(readBooksStatusCache(ORG)).toEqual({ currentPeriod: '', gstinConfigured: false });
    await refreshLocalBooksStatusAfterSale(null);
  });

  it('reads an unreadable cache as none', () => {
    localStorage.setItem(booksStatusCacheKey(ORG), '{not json');
    expect(readBooksStatusCache(ORG)).toBeNull();
  });
});

describe('isGstinSetupMissing', () => {
  it.each([
    [{ gstinConfigured: false }, false, true],
    [{ gstinConfigured: false }, true, false],
    [{ gstinConfigured: true }, false, false],
    [null, false, false],
  ])('%j while fetching %s → %s', (status, fetching, expected) => {
    expect(isGstinSetupMissing(status, fetching)).toBe(expected);
  });
});
