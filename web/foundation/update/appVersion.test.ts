import { describe, expect, it } from 'vitest';
import { compareAppVersions, parseAppVersion } from './appVersion';

describe('compareAppVersions', () => {
  it.each([
    ['1.0.2', '1.1.0', -1],
    ['1.0.2', '1.0.3', -1],
    ['1.0.10', '1.0.9', 1],
    ['10.0.0', '9.9.9', 1],
    ['v1.2.0-beta', '1.2.0', 0],
    ['V1.2.0', 'v1.2.0', 0],
    ['1.2.0.7', '1.2.0', 0],
    ['1.0.2', '0.0.0', 1],
    // Texts that are not versions compare as texts.
    ['1.2', '1.2', 0],
    ['1.2', '1.10', 1],
    ['beta', 'alpha', 1],
    ['', '1.0.0', -1],
  ])('%s against %s is %i', (a, b, order) => {
    expect(compareAppVersions(a, b)).toBe(order);
    expect(compareAppVersions(b, a)).toBe(-order || 0);
  });

  it('reads only the leading three numbers', () => {
    expect(parseAppVersion('v2.3.4-rc.1')).toEqual([2, 3, 4]);
    expect(parseAppVersion('2.3')).toBeNull();
    expect(parseAppVersion('x2.3.4')).toBeNull();
    expect(parseAppVersion(' 2.3.4')).toBeNull();
  });
});
