import { describe, expect, it } from 'vitest';
import { formatStaffJoinCode, normalizeStaffJoinCode } from './staffJoinCode';

describe('staff join codes', () => {
  it.each([
    ['shrm 7k2q', 'SHRM7K2Q', 'SHRM-7K2Q'],
    ['SHRM-7K2Q', 'SHRM7K2Q', 'SHRM-7K2Q'],
    ['  sh-rm 7k 2q ', 'SHRM7K2Q', 'SHRM-7K2Q'],
    ['abc', 'ABC', 'ABC'],
    ['abcd23456', 'ABCD23456', 'ABCD23456'],
    ['', '', ''],
  ])('%j normalises to %j and is written %j', (typed, normal, written) => {
    expect(normalizeStaffJoinCode(typed)).toBe(normal);
    expect(formatStaffJoinCode(normalizeStaffJoinCode(typed))).toBe(written);
  });
});
