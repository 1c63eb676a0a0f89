// @vitest-environment jsdom
// The device's answers over the shared sample records fit the shapes the cloud's answers are
// checked against too (the online half runs against the stand-in in its suite).
import { IDBFactory } from 'fake-indexeddb';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { clearDevModeUnlock, setActiveBranchId, setActiveOrganizationId, setApiRuntime, storeDevModeUnlock } from '@/foundation/api';
import { useAuthStore } from '@/foundation/session';
import { createIndexedDbAdapter } from '../../db/indexedDbAdapter';
import type { LocalDbAdapter } from '../../db/localDbAdapter';
import type { LocalDataStore } from '../../db/localStores';
import { newSyncMeta } from '../../db/syncMeta';
import { createSyncEngine, setSyncEngine } from '../../sync/syncEngine';
import { registerLocalWriters } from '../../writes/registerLocalWriters';
import { handleLocalApi } from '../handleLocalApi';
import { getLocalWriters, setLocalWriters } from '../localWriters';
import {
  MEMBERSHIP_CASES,
  MEMBERSHIP_SETTINGS,
  READ_CASES,
  REFUSAL_CASES,
  SAMPLE,
  SAMPLE_BRANCH,
  SAMPLE_ORG,
  SAMPLE_RETAIL_CODE,
  WRITE_CASES,
  type WriteCase,
} from './shapeCases';
import { staffUpiShape } from './localApiShapes';
import { shapeProblems } from './shapeProblems';

let db: LocalDbAdapter;

/** A device holding exactly the sample records, as a pull would have stored them. */
async function seedDevice(): Promise<void> {
  db = createIndexedDbAdapter({ indexedDB: new IDBFactory() });
  for (const [store, rows] of Object.entries(SAMPLE.records)) {
    const records = rows as Record<string, unknown>[];
    await db.putAll(store as LocalDataStore, records.map((data) => ({ id: String(data.id), orgId: SAMPLE_ORG, data: { ...data, orgId: SAMPLE_ORG } })));
  }
  await db.setMeta({ ...newSyncMeta(SAMPLE_ORG, '26-27'), storeCode: 'SS', invoiceSettings: MEMBERSHIP_SETTINGS });
  const engine = createSyncEngine({ db: () => db, isOnline: () => false, insideShell: () => true, isHub: () => true });
  vi.spyOn(engine, 'runSync').mockResolvedValue(undefined);
  setSyncEngine(engine);
}

const call = (path: string, init: RequestInit = {}) => handleLocalApi(path, init, { db, writers: getLocalWriters() });

beforeAll(() => {
  // The device answers for the shop's owner, as the cloud's half is asked by the owner.
  useAuthStore.setState({ role: 'OWNER' });
  registerLocalWriters();
  setApiRuntime({ isOnline: () => false });
});

afterAll(() => {
  setLocalWriters(null);
  setSyncEngine(null);
  setApiRuntime(null);
  setActiveOrganizationId(null);
  setActiveBranchId(null);
});

beforeEach(async () => {
  await seedDevice();
  setActiveOrganizationId(SAMPLE_ORG);
  setActiveBranchId(SAMPLE_BRANCH);
  clearDevModeUnlock(SAMPLE_ORG);
});

describe('device answers have the shared shapes', () => {
  it.each(READ_CASES.map((c) => [c.path, c] as const))('GET %s', async (_path, readCase) => {
    if (readCase.retail) storeDevModeUnlock(SAMPLE_ORG, SAMPLE_RETAIL_CODE);
    const answer = await call(readCase.path);
    expect(shapeProblems(readCase.shape, answer)).toBeNull();
  });

  it.each(REFUSAL_CASES.map((c) => [c.path, c.text] as const))('GET %s is refused with "%s"', async (path, text) => {
    await expect(call(path)).rejects.toThrow(text);
  });

  it("prices a member's cart by the rules on the membership: staples only", async () => {
    const items = encodeURIComponent(
      JSON.stringify([
        { qty: 2, priceRupees: 649.5, inventoryItemId: 'inv-rice-5' },
        { qty: 1, priceRupees: 155, inventoryItemId: 'inv-oil' },
      ]),
    );
    await expect(call(`/api/v1/shop/engagement/membership/preview?customerId=cust-kiran&items=${items}`)).resolves.toEqual({
      membershipDiscountRupees: 64.95,
      lineDiscountRupees: [64.95, 0],
    });
  });

  it("resolves the branch's own UPI account for the checkout QR in the shared shape", async () => {
    localStorage.setItem(
      `kalvendrix.shop.branchConfig.v1.${SAMPLE_ORG}`,
      JSON.stringify({ branches: [{ id: SAMPLE_BRANCH, code: 'main', name: 'Main Bazaar', isDefault: true, defaultUpiVpa: 'sharmastores@okbank' }] }),
    );
    try {
      const answer = await call(`/api/v1/shop/staff-upi?resolve=1`);
      expect(shapeProblems(staffUpiShape, answer)).toBeNull();
      expect(answer).toMatchObject({ id: `branch:${SAMPLE_BRANCH}`, vpa: 'sharmastores@okbank', payeeName: 'Main Bazaar' });
    } finally {
      localStorage.clear();
    }
  });

  it("keeps the trail to one person when a person is chosen", async () => {
    const everyone = (await call('/api/v1/shop/activity')) as { items: { userName: string }[] };
    const priya = (await call('/api/v1/shop/activity?userId=Priya%20Verma')) as { items: { userName: string }[] };
    expect(priya.items.length).toBeGreaterThan(0);
    expect(priya.items.length).toBeLessThan(everyone.items.length);
    expect(new Set(priya.items.map((entry) => entry.userName))).toEqual(new Set(['Priya Verma']));
  });

  it('keeps retail bills out of every list until the unlock is held', async () => {
    const activity = (await call('/api/v1/shop/activity')) as { items: { entityId: string }[] };
    expect(activity.items.map((entry) => entry.entityId)).not.toContain('sale-3');
    storeDevModeUnlock(SAMPLE_ORG, SAMPLE_RETAIL_CODE);
    const unlocked = (await call('/api/v1/shop/activity')) as { items: { entityId: string }[] };
    expect(unlocked.items.map((entry) => entry.entityId)).toContain('sale-3');
  });
});

describe('device writes answer in the shared shapes', () => {
  const send = (write: WriteCase) => call(write.path, { method: write.method, body: JSON.stringify(write.body) });

  it('answers every local-first write, in order, in its shape', async () => {
    for (const write of [...WRITE_CASES, ...MEMBERSHIP_CASES]) {
      const answer = await send(write);
      expect({ write: write.name, problems: shapeProblems(write.shape, answer) }).toEqual({ write: write.name, problems: null });
    }
  });
});
