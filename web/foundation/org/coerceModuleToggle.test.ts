import { describe, expect, it } from 'vitest';
import { coerceModuleToggle, normalizeModuleToggleMap } from './coerceModuleToggle';

describe('coerceModuleToggle', () => {
  it.each<[unknown, boolean]>([
    [true, true],
    [1, true],
    ['1', true],
    ['true', true],
    [false, false],
    [0, false],
    ['0', false],
    ['false', false],
    [null, false],
    ['yes', true],
    ['off', true],
    ['', false],
    [2, true],
    [{}, true],
  ])('%j is %s', (value, expected) => {
    expect(coerceModuleToggle(value)).toBe(expected);
    // The fallback is only for an absent value.
    expect(coerceModuleToggle(value, !expected)).toBe(expected);
  });

  it('takes the fallback for an absent value', () => {
    expect(coerceModuleToggle(undefined)).toBe(false);
    expect(coerceModuleToggle(undefined, true)).toBe(true);
  });
});

describe('normalizeModuleToggleMap', () => {
  it('reads every switch as on or off', () => {
    expect(normalizeModuleToggleMap({ staff: '1', pharmacy: 'false', accounts: null, deliveries: undefined }, true)).toEqual({
      staff: true,
      pharmacy: false,
      accounts: false,
      deliveries: true,
    });
  });

  it.each([null, undefined, 'staff', 1, ['staff']])('holds no switches for %j', (value) => {
    expect(normalizeModuleToggleMap(value)).toEqual({});
  });
});
