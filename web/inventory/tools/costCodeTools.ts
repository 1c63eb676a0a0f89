/** The cost-code tab's rules: the price chart typed by the owner, and the codes the catalogue carries. */
import { roundToRupee } from '@/foundation/money';
import type { CostCodeTiers } from '@/counter/settings';
import { COST_CODE_PATTERN, filterCostCodeInput, generateAutoCostCode } from '../barcodes/costCode';
import type { InventoryItem } from '../records/inventoryItem';

export const COST_CODE_TEXTS = {
  note: 'Set a code (1–4 letters or digits) → purchase price chart so staff can read labels quickly. Leave the chart empty to auto-generate codes from each item\'s purchase price.',
  chart: 'Your price chart',
  readOnly: 'Only the shop owner or partner can edit the price chart. You can still view codes below and apply them to stock.',
  noChart: 'No chart saved yet — codes will auto-generate until you add tiers.',
  cleared: 'Cleared cost code chart — items will use auto-generated codes.',
  saveFailed: 'Could not save cost code chart',
  clearFailed: 'Could not clear cost code chart',
  listWithChart: 'Your code list',
  listAuto: 'Codes in use (auto-generated)',
  noCodes: 'No cost codes on inventory yet. Add purchase prices to products, then apply codes.',
  applyWithChart: 'Assigns the nearest chart code from each item\'s purchase price.',
  applyAuto: 'Generates auto codes from each item\'s purchase price.',
  skipExisting: 'Skip items that already have a code',
  applyFailed: 'Could not apply cost codes',
} as const;

export interface ChartRow {
  code: string;
  amount: string;
}

/** Codes A to M at rising purchase prices, as a starting chart. */
export const SUGGESTED_COST_CODE_AMOUNTS = [50, 100, 150, 200, 300, 400, 500, 750, 1000, 1500, 2000, 3000, 5000] as const;

export function suggestedChartRows(): ChartRow[] {
  return SUGGESTED_COST_CODE_AMOUNTS.map((amount, i) => ({ code: String.fromCharCode(65 + i), amount: String(amount) }));
}

export function chartRowsFromTiers(tiers: unknown): ChartRow[] {
  if (typeof tiers !== 'object' || tiers === null || Array.isArray(tiers)) return [];
  return Object.entries(tiers as Record<string, unknown>)
    .filter((entry): entry is [string, number] => typeof entry[1] === 'number')
    .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
    .map(([code, amount]) => ({ code, amount: String(amount) }));
}

/**
 * The chart to send: codes upper-cased and checked, amounts rounded to whole rupees and kept
 * only when at least 1 (a 0.4 would otherwise be saved as 0); null when no row is left.
 */
export function chartRowsToTiers(rows: readonly ChartRow[]): CostCodeTiers | null {
  const tiers: CostCodeTiers = {};
  for (const row of rows) {
    const code = filterCostCodeInput(row.code.trim());
    if (!COST_CODE_PATTERN.test(code) || row.amount.trim() === '') continue;
    const amount = Number(row.amount);
    if (!Number.isFinite(amount) || amount <= 0) continue;
    const rupees = roundToRupee(amount);
    if (rupees >= 1) tiers[code] = rupees;
  }
  return Object.keys(tiers).length > 0 ? tiers : null;
}

export function chartSavedText(tiers: CostCodeTiers | null): string {
  const n = tiers ? Object.keys(tiers).length : 0;
  return n > 0 ? `Saved ${n} cost code tier(s).` : COST_CODE_TEXTS.cleared;
}

export function costCodesAppliedText(updated: number): string {
  return `Updated cost codes on ${updated} item(s).`;
}

export interface CostCodeListRow {
  code: string;
  /** The chart's amount, or the average purchase cost of the variants carrying the code. */
  amount: number | null;
  count: number;
  type: 'Chart' | 'Auto' | 'Manual';
}

const byCode = (a: { code: string }, b: { code: string }) => (a.code < b.code ? -1 : a.code > b.code ? 1 : 0);
const costRupees = (item: InventoryItem) => (item.costPaise !== null && item.costPaise > 0n ? Number(item.costPaise) / 100 : null);
const codeOf = (item: InventoryItem) => (item.costCodeLetter ?? '').trim().toUpperCase();

/**
 * With a chart, one row per chart code and how many variants carry exactly it; without, one row
 * per code on the catalogue, "Auto" only when every variant's code is the one its cost gives.
 */
export function costCodeListRows(items: readonly InventoryItem[], tiers: CostCodeTiers | null): CostCodeListRow[] {
  if (tiers && Object.keys(tiers).length > 0) {
    return Object.entries(tiers)
      .map(([code, amount]) => ({ code, amount, count: items.filter((item) => codeOf(item) === code).length, type: 'Chart' as const }))
      .sort(byCode);
  }
  const groups = new Map<string, InventoryItem[]>();
  for (const item of items) {
    const code = codeOf(item);
    if (code) groups.set(code, [...(groups.get(code) ?? []), item]);
  }
  return [...groups.entries()]
    .map(([code, members]) => {
      const costs = members.map(costRupees).filter((c): c is number => c !== null);
      const amount = costs.length > 0 ? Math.round((costs.reduce((s, c) => s + c, 0) / costs.length) * 100) / 100 : null;
      const auto = members.every((item) => generateAutoCostCode(costRupees(item)) === code);
      return { code, amount, count: members.length, type: auto ? ('Auto' as const) : ('Manual' as const) };
    })
    .sort(byCode);
}
