import { describe, expect, it } from 'vitest';
import { paiseFromWire, paiseToWire, rupeesToWire } from './wire';

describe('wire amounts', () => {
  it('reads paise fields as big integers', () => {
    expect(paiseFromWire('11800')).toBe(11800n);
    expect(paiseFromWire('-250')).toBe(-250n);
    expect(paiseFromWire('123456789012345678901')).toBe(123456789012345678901n);
    expect(paiseFromWire(42)).toBe(42n);
  });

  it.each([['12.5'], ['1e3'], [''], ['12a'], [12.5], [null], [{}]])('refuses %j as paise', (value) => {
    expect(() => paiseFromWire(value, 'totalPaise')).toThrow('totalPaise is not a whole number of paise');
  });

  it('writes paise and rupees as decimal text', () => {
    expect(paiseToWire(-5n)).toBe('-5');
    expect(rupeesToWire(118)).toBe('118.00');
    expect(rupeesToWire(1.005)).toBe('1.01');
    expect(rupeesToWire('0.5')).toBe('0.50');
  });
});
