import { describe, expect, it } from 'vitest';
import { buildBarcodeIndex, createScanQueue, resolveCounterScan } from '.';

const ALL_BRANCHES = 'Select a single branch from the header — billing is disabled while viewing All branches.';
const index = buildBarcodeIndex([{ id: 'atta', barcode: '8906104500014' }]);
const base = { index, inventoryEnabled: true, branchMessage: null, lookup: async () => null };

describe('one scan at the counter', () => {
  it.each([
    ['a known code', { text: '8906104500014' }, { kind: 'found', item: { id: 'atta' } }],
    ['empty text', { text: '  ' }, { kind: 'ignored' }],
    ['a shop without inventory', { text: '8906104500014', inventoryEnabled: false }, { kind: 'ignored' }],
    ['all branches chosen', { text: '8906104500014', branchMessage: ALL_BRANCHES }, { kind: 'blocked', message: ALL_BRANCHES }],
    ['a product name', { text: 'atta' }, { kind: 'picker', query: 'atta' }],
    ['an unknown code', { text: '8906104500999' }, { kind: 'miss', message: 'No product for this barcode' }],
    [
      'a code the cloud knows',
      { text: '8906104500021', lookup: async () => ({ id: 'atta-5' }) },
      { kind: 'found', item: { id: 'atta-5' }, code: '8906104500021' },
    ],
    [
      'a failed look-up with the server’s text',
      { text: '8906104500021', lookup: async () => Promise.reject(new Error('Branch not found')) },
      { kind: 'miss', message: 'Branch not found' },
    ],
  ])('%s', async (_, over, expected) => {
    expect(await resolveCounterScan({ ...base, ...over })).toMatchObject(expected);
  });

  it('does not ask the cloud for a product name', async () => {
    let asked = 0;
    await resolveCounterScan({ ...base, text: 'sugar', lookup: async () => { asked += 1; return null; } });
    expect(asked).toBe(0);
  });
});

describe('the scan queue', () => {
  it('finishes scans in the order they came, even when an earlier look-up is slow or fails', async () => {
    const done: string[] = [];
    const delays: Record<string, number> = { a: 30, b: 0, c: 10 };
    const queue = createScanQueue(async (code) => {
      await new Promise((resolve) => setTimeout(resolve, delays[code]));
      if (code === 'b') throw new Error('look-up failed');
      done.push(code);
    });
    const runs = ['a', 'b', 'c'].map((code) => queue.push(code));
    await expect(runs[1]).rejects.toThrow('look-up failed');
    await queue.idle();
    expect(done).toEqual(['a', 'c']);
  });
});
