import { describe, expect, it } from 'vitest';
import { COST_CODE_ALPHABET, filterCostCodeInput, generateAutoCostCode, normalizeCostCode, resolveItemCostCode } from './costCode';

describe('cost-code input', () => {
  it.each([
    ['  kc-9 x ', 'KC9X'],
    ['abcdef', 'ABCD'],
    ['₹ ', ''],
  ])('filters %j to %j', (text, expected) => {
    expect(filterCostCodeInput(text)).toBe(expected);
  });

  it('normalises blanks to null', () => {
    expect(normalizeCostCode('   ')).toBeNull();
    expect(normalizeCostCode(' ab ')).toBe('AB');
  });
});

describe('generateAutoCostCode', () => {
  const L = (n: number) => COST_CODE_ALPHABET.charAt(n % 24);

  it('uses 24 letters without I and O', () => {
    expect(COST_CODE_ALPHABET).toHaveLength(24);
    expect(COST_CODE_ALPHABET).not.toMatch(/[IO]/);
    expect(new Set(COST_CODE_ALPHABET).size).toBe(24);
  });

  it.each([
    [999.6, L(1000) + L(38) + L(1) + L(10)],
    [999.4, L(999) + L(38) + L(1)],
    [250, L(250) + L(9) + L(0)],
    [20000, L(20000) + L(769) + L(29) + L(200)],
  ])('codes %s', (cost, expected) => {
    expect(generateAutoCostCode(cost)).toBe(expected);
  });

  it.each([0, -5, Number.NaN, Number.POSITIVE_INFINITY])('gives no code for %s', (cost) => {
    expect(generateAutoCostCode(cost)).toBeNull();
  });
});

describe('resolveItemCostCode', () => {
  const tiers = { LOW: 100, HIGH: 200 };
  it.each([
    ['a typed code is cleaned and used', { manualCode: '  kc ', costRupees: 150, tiers }, 'KC'],
    ['a typed code needs no cost', { manualCode: 'ab', costRupees: null }, 'AB'],
    ['neither code nor cost gives X', {}, 'X'],
    ['a cost of 0 gives X', { costRupees: 0, tiers }, 'X'],
    ['an equal distance takes the first code of the chart', { costRupees: 150, tiers }, 'LOW'],
    ['the nearest code of the chart', { costRupees: 190, tiers }, 'HIGH'],
    ['a cost typed as text is read', { costRupees: '190', tiers }, 'HIGH'],
    ['without a chart the automatic code', { costRupees: 999.4, tiers: {} }, generateAutoCostCode(999.4)],
  ])('%s', (_name, input, expected) => {
    expect(resolveItemCostCode(input)).toBe(expected);
  });
});
