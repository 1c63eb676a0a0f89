import { describe, expect, it } from 'vitest';
import { parseBillNumberCustomFormat } from './billNumberSettings';

describe('parseBillNumberCustomFormat', () => {
  it.each([
    ['{STORE}-{SEQ}', '{STORE}-{SEQ}'],
    ['  {store.2}/{fy}/{seq6} ', '{store.2}/{fy}/{seq6}'],
    ['INV_{DATE} {SEQ}', 'INV_{DATE} {SEQ}'],
    ['{STORE}-{FY}', undefined],
    ['{STORE}#{SEQ}', undefined],
    ['{SEQ}'.padEnd(65, 'X'), undefined],
    ['{SEQ}'.padEnd(64, 'X'), '{SEQ}'.padEnd(64, 'X')],
    ['   ', undefined],
    [42, undefined],
  ])('%j is read as %j', (value, template) => {
    expect(parseBillNumberCustomFormat(value)).toBe(template);
  });
});
