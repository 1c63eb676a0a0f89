import { describe, expect, it } from 'vitest';
import { powerBiEmbedAddress } from './powerBi';

describe('powerBiEmbedAddress', () => {
  it.each([
    ['  https://app.powerbi.com/reportEmbed?reportId=1 ', 'https://app.powerbi.com/reportEmbed?reportId=1'],
    ['javascript:alert(1)', null],
    ['http://app.powerbi.com/reportEmbed', null],
    ['https://app.powerbi.com.example.org/x', null],
    ['https://evil.example/?app.powerbi.com', null],
    ['', null],
    [undefined, null],
  ])('%s', (value, address) => {
    expect(powerBiEmbedAddress(value)).toBe(address);
  });
});
