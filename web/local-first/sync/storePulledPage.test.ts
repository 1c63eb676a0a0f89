import { describe, expect, it } from 'vitest';
import { newSyncMeta } from '../db/syncMeta';
import { FakeSyncCloud, openTestWindow } from './fakeSyncCloud.testkit';
import { mergeSaleCreatedAt, storePulledPage } from './storePulledPage';
import { pullPageSchema } from './syncWire';

const ORG = 'org-1';
const page = (patch: Record<string, unknown>) => pullPageSchema.parse({ cursor: '2025-06-01T10:00:00.000Z', ...patch });

describe('storing a pulled page', () => {
  it('keeps the earlier time a sale was made on this device', () => {
    const stored = { id: 's', createdAt: '2025-06-01T08:00:00.000Z' };
    expect(mergeSaleCreatedAt({ id: 's', createdAt: '2025-06-01T09:00:00.000Z' }, stored).createdAt).toBe(stored.createdAt);
    expect(mergeSaleCreatedAt({ id: 's', createdAt: '2025-06-01T07:00:00.000Z' }, stored).createdAt).toBe('2025-06-01T07:00:00.000Z');
    expect(mergeSaleCreatedAt({ id: 's', createdAt: 'soon' }, stored).createdAt).toBe('soon');
  });

  it('starts both bill counters over in a new fiscal year from the server tax counter', async () => {
    const win = openTestWindow(new FakeSyncCloud());
    await win.db.setMeta({ ...newSyncMeta(ORG, '24-25'), billSeq: 100, billSeqRetail: 40 });
    await storePulledPage(win.deps, ORG, page({ billSeq: 5 }));
    expect(await win.db.getMeta(ORG)).toMatchObject({ billSeq: 5, billSeqRetail: 0, fiscalYear: '25-26' });
    await storePulledPage(win.deps, ORG, page({ billSeq: 3 }));
    expect((await win.db.getMeta(ORG))!.billSeq).toBe(5);
  });

  it('writes the cursor, figures and the store code, derived from the invoice settings when the server sends none', async () => {
    const win = openTestWindow(new FakeSyncCloud());
    await storePulledPage(
      win.deps,
      ORG,
      page({
        windowDays: 365,
        storage: { usedBytes: 12_582_912, quotaBytes: 12_582_912 },
        invoiceSettings: { billPrefix: 'mb-2' },
        sales: [{ id: 7, total: 1 }],
        attendance: [{ id: 'att-1' }],
      }),
    );
    expect(await win.db.getMeta(ORG)).toMatchObject({
      cursor: '2025-06-01T10:00:00.000Z',
      lastSyncAt: '2025-06-01T10:00:00.000Z',
      lastDeltaPullAt: '2025-06-01T10:00:00.000Z',
      windowDays: 365,
      storeCode: 'MB2',
      invoiceSettings: { billPrefix: 'mb-2' },
    });
    expect(await win.db.getById('sales', '7')).toEqual({ id: 7, total: 1 });
    expect(await win.db.getById('attendance', 'att-1')).toEqual({ id: 'att-1' });
    expect(win.deps.store.getState()).toMatchObject({
      lastSyncAt: '2025-06-01T10:00:00.000Z',
      storageUsedLabel: '12 MB',
      storageQuotaLabel: '12 MB',
      storagePercent: 100,
      quotaFull: true,
    });
  });

  it('refuses a page whose lists are not lists', () => {
    expect(pullPageSchema.safeParse({ cursor: null, sales: 'nope' }).success).toBe(false);
    expect(pullPageSchema.safeParse({ cursor: null, inventory: [{ name: 'no id' }] }).success).toBe(false);
  });
});
