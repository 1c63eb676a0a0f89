import { subtractAmount } from '@/foundation/money';
import { findShopSettingsBlock } from './shopSettingsBlock';
import { cleanCode, isSettingsRecord, ownValue } from './settingsValues';

/** Cost-code tiers: a letter code (1 to 4 letters or digits) for each reference cost in rupees. */
export type CostCodeTiers = Record<string, number>;

export const COST_CODE_MAX_LENGTH = 4;

/**
 * Normalises stored tiers: keys cleaned to at most four upper-case letters and digits, values
 * rounded to whole rupees above 0. The first tier of a cleaned key wins over later spellings
 * of it. Undefined when nothing usable is left.
 */
export function normalizeCostCodeTiers(value: unknown): CostCodeTiers | undefined {
  if (!isSettingsRecord(value)) return undefined;
  const tiers: CostCodeTiers = {};
  for (const [rawKey, rawValue] of Object.entries(value)) {
    const key = cleanCode(rawKey, COST_CODE_MAX_LENGTH);
    if (key === '' || Object.hasOwn(tiers, key)) continue;
    if (typeof rawValue !== 'number' || !Number.isFinite(rawValue) || rawValue <= 0) continue;
    const rounded = Math.round(rawValue);
    if (rounded >= 1) tiers[key] = rounded;
  }
  return Object.keys(tiers).length > 0 ? tiers : undefined;
}

/**
 * The tier whose reference cost is nearest to the cost; on a tie the first tier wins.
 * Undefined when the cost is not a positive amount or there are no tiers.
 */
export function resolveCostCodeLetter(cost: unknown, tiers: CostCodeTiers | null | undefined): string | undefined {
  if (typeof cost !== 'number' || !Number.isFinite(cost) || cost <= 0 || !isSettingsRecord(tiers)) return undefined;
  let best: string | undefined;
  let bestDistance: ReturnType<typeof subtractAmount> | undefined;
  for (const [key, reference] of Object.entries(tiers)) {
    if (typeof reference !== 'number' || !Number.isFinite(reference)) continue;
    const distance = subtractAmount(cost, reference).abs();
    if (bestDistance === undefined || distance.lessThan(bestDistance)) {
      best = key;
      bestDistance = distance;
    }
  }
  return best;
}

export function isCostCodeOnLabelEnabled(settings: unknown): boolean {
  return ownValue(findShopSettingsBlock(settings), 'showCostCodeOnLabel') === true;
}

export type ProductPriceLabelMode = 'mrp' | 'rate';

/** Labels and bills call the selling price "MRP" only when the shop chose so. */
export function resolveProductPriceLabelMode(settings: unknown): ProductPriceLabelMode {
  return ownValue(findShopSettingsBlock(settings), 'productPriceLabelMode') === 'mrp' ? 'mrp' : 'rate';
}
