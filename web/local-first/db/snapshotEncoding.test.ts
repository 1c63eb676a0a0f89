import { describe, expect, it } from 'vitest';
import { encodeSnapshotBase64 } from './snapshotEncoding';

const standard = (value: unknown) => Buffer.from(JSON.stringify(value), 'utf8').toString('base64');

// Records as the stores hold them: text in several scripts (multi-byte UTF-8 on every slice
// border), emoji (surrogate pairs), dates, members JSON leaves out, gaps in lists.
const sale = (n: number) => ({
  id: `sale-${n}`,
  orgId: 'org-1',
  data: {
    billNumber: `MAIN/24-25/${n}`,
    customerName: n % 2 ? 'ग्राहक रवि' : 'Asha "A" \\ Rao 🍚',
    createdAt: new Date(Date.UTC(2025, 0, 1 + n)),
    note: undefined,
    items: [{ name: 'चावल', qty: n }, undefined, () => 1],
  },
});

const snapshots: [string, unknown][] = [
  [
    'a whole snapshot',
    {
      version: 1,
      orgId: 'org-1',
      exportedAt: '2025-01-15T10:00:00.000Z',
      meta: { id: 'org-1', cursor: null, skipped: undefined, storage: { usedBytes: 12 } },
      outbox: [{ id: 'o1', status: 'PENDING', payload: { total: '₹1,299.50' } }],
      kv: { sales: Array.from({ length: 40 }, (_, n) => sale(n)), returns: [], inventory: [null, sale(99)] },
    },
  ],
  ['no meta and empty stores', { version: 1, orgId: 'org-2', exportedAt: 'x', meta: null, outbox: [], kv: {} }],
  ['a member with its own toJSON', { version: 1, when: new Date(0), list: [1, [2, [3]]], fn: () => 1 }],
];

describe('snapshot encoding for the shell', () => {
  it.each(snapshots)('gives exactly the Base64 of JSON.stringify for %s, however it is sliced', async (_what, snapshot) => {
    for (const sliceChars of [1, 2, 3, 7, 100, 5_000, undefined]) {
      let yields = 0;
      const encoded = await encodeSnapshotBase64(snapshot, {
        sliceChars,
        yieldToPage: async () => {
          yields += 1;
        },
      });
      expect(encoded, `slices of ${sliceChars}`).toBe(standard(snapshot));
      if (sliceChars === 1) expect(yields).toBeGreaterThan(10);
    }
  });

  it('gives the page its thread back between slices of a large snapshot', async () => {
    const snapshot = { version: 1, orgId: 'org-1', kv: { sales: Array.from({ length: 3_000 }, (_, n) => sale(n)) } };
    let yields = 0;
    const encoded = await encodeSnapshotBase64(snapshot, {
      sliceChars: 64 * 1024,
      yieldToPage: () => {
        yields += 1;
        return new Promise((resolve) => setTimeout(resolve, 0));
      },
    });
    expect(encoded).toBe(standard(snapshot));
    expect(yields).toBeGreaterThanOrEqual(Math.floor(JSON.stringify(snapshot).length / (64 * 1024)));
  });
});
