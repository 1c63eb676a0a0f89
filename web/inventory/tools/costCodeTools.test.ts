import { describe, expect, it } from 'vitest';
import costCodeCases from '../barcodes/costCodeCases.json';
import { resolveItemCostCode } from '../barcodes/costCode';
import type { CostCodeTiers } from '@/counter/settings';
import { readInventoryItem, type InventoryItem } from '../records/inventoryItem';
import { chartRowsToTiers, chartSavedText, costCodeListRows, suggestedChartRows } from './costCodeTools';

function item(id: string, costPaise: string | null, costCodeLetter: string | null): InventoryItem {
  const row = readInventoryItem({ id, name: id, quantity: 1, costPaise, costCodeLetter });
  if (!row) throw new Error('bad fixture');
  return row;
}

describe('cost codes', () => {
  // The stand-in's "apply-cost-codes" reads the same table.
  it.each(costCodeCases.cases)('%j', ({ manualCode, costPaise, tiers, code }) => {
    expect(resolveItemCostCode({ manualCode, costRupees: costPaise === null ? null : costPaise / 100, tiers: tiers as CostCodeTiers | null })).toBe(code);
  });

  it.each([
    [[{ code: 'ab', amount: '120.4' }, { code: 'C', amount: '0' }], { AB: 120 }, 'Saved 1 cost code tier(s).'],
    [[{ code: 'C', amount: '0' }], null, 'Cleared cost code chart — items will use auto-generated codes.'],
    [[{ code: 'D', amount: '0.4' }, { code: 'TOOLONG', amount: '10' }, { code: 'E', amount: '' }], { TOOL: 10 }, 'Saved 1 cost code tier(s).'],
  ])('sends the chart %j as %j', (rows, tiers, text) => {
    expect(chartRowsToTiers(rows)).toEqual(tiers);
    expect(chartSavedText(chartRowsToTiers(rows))).toBe(text);
  });

  it('suggests thirteen rising rows from A to M', () => {
    const rows = suggestedChartRows();
    expect(rows.map((r) => r.code).join('')).toBe('ABCDEFGHIJKLM');
    expect(rows.every((r, i) => i === 0 || Number(r.amount) > Number(rows[i - 1]!.amount))).toBe(true);
  });

  it('lists the chart\'s codes, or the codes in use with "Manual" when any carrier was typed by hand', () => {
    // 120 rupees writes "AEA".
    const items = [item('a', '12000', 'AEA'), item('b', '30000', 'aea '), item('c', '12000', 'AEA'), item('d', null, null), item('e', '5000', 'Q')];
    expect(costCodeListRows(items, null)).toEqual([
      { code: 'AEA', amount: 180, count: 3, type: 'Manual' },
      { code: 'Q', amount: 50, count: 1, type: 'Manual' },
    ]);
    expect(costCodeListRows([items[0]!, items[2]!], null)).toEqual([{ code: 'AEA', amount: 120, count: 2, type: 'Auto' }]);
    expect(costCodeListRows(items, { Q: 50, AEA: 120, B: 10 })).toEqual([
      { code: 'AEA', amount: 120, count: 3, type: 'Chart' },
      { code: 'B', amount: 10, count: 0, type: 'Chart' },
      { code: 'Q', amount: 50, count: 1, type: 'Chart' },
    ]);
  });
});
