import { roundToRupee } from '@/foundation/money';
import { resolveCostCodeLetter, type CostCodeTiers } from '@/counter/settings';
import { readCatalogNumber } from '../pricing/readNumber';

/** One to four letters or digits. */
export const COST_CODE_PATTERN = /^[A-Z0-9]{1,4}$/;

/** The code of an item that has no purchase cost. */
export const NO_COST_CODE = 'X';

/**
 * The letters of the automatic code: the capitals without I and O, which read
 * like 1 and 0 on a label. Labels, the tools' code list and the product forms
 * all use this one order.
 */
export const COST_CODE_ALPHABET = 'ABCDEFGHJKLMNPQRSTUVWXYZ';

/** What a cost-code field keeps of what is typed: capitals and digits, at most four. */
export function filterCostCodeInput(text: unknown): string {
  if (typeof text !== 'string') return '';
  return text.toUpperCase().replace(/[^A-Z0-9]/g, '').slice(0, 4);
}

export function normalizeCostCode(text: unknown): string | null {
  const code = filterCostCodeInput(typeof text === 'string' ? text.trim() : text);
  return code === '' ? null : code;
}

function letterAt(position: number): string {
  return COST_CODE_ALPHABET.charAt(position % COST_CODE_ALPHABET.length);
}

/**
 * The code generated from a purchase cost: the whole-rupee cost written in
 * letters. The divisors 26 and 676 against 24 letters stay as they are:
 * changing them would change every code already on the shelves' labels.
 */
export function generateAutoCostCode(costRupees: unknown): string | null {
  if (typeof costRupees !== 'number' || !Number.isFinite(costRupees) || costRupees <= 0) return null;
  const t = roundToRupee(costRupees);
  let code = letterAt(t) + letterAt(Math.floor(t / 26)) + letterAt(Math.floor(t / 676));
  if (t >= 1000) code += letterAt(Math.floor(t / 100));
  return code.slice(0, 4);
}

export interface ItemCostCodeInput {
  manualCode?: string | null;
  costRupees?: number | string | null;
  tiers?: CostCodeTiers | null;
}

/** The cost code of an item: the typed code, else "X" without a cost, else the chart's nearest code, else the automatic one. */
export function resolveItemCostCode({ manualCode, costRupees, tiers }: ItemCostCodeInput): string {
  const manual = normalizeCostCode(manualCode);
  if (manual !== null) return manual;
  const cost = readCatalogNumber(costRupees);
  if (cost === null || cost <= 0) return NO_COST_CODE;
  if (tiers && Object.keys(tiers).length > 0) {
    const fromChart = resolveCostCodeLetter(cost, tiers);
    if (fromChart !== undefined) return fromChart;
  }
  return generateAutoCostCode(cost) ?? NO_COST_CODE;
}
