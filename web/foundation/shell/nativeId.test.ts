import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { decodeNativeId, encodeNativeId, isIdentifierSegment } from './nativeId';

const INVOICE_ID = '123e4567-e89b-12d3-a456-426614174000';

describe('native ids', () => {
  it('pack a UUID into 22 URL-safe characters and back', () => {
    expect(encodeNativeId(INVOICE_ID)).toBe('Ej5FZ-ibEtOkVkJmFBdAAA');
    expect(encodeNativeId(INVOICE_ID.toUpperCase())).toBe('Ej5FZ-ibEtOkVkJmFBdAAA');
    expect(decodeNativeId('Ej5FZ-ibEtOkVkJmFBdAAA')).toBe(INVOICE_ID);
    expect(decodeNativeId('  Ej5FZ-ibEtOkVkJmFBdAAA ')).toBe(INVOICE_ID);
  });

  it('survive the round trip for every UUID', () => {
    fc.assert(
      fc.property(fc.uuid(), (id) => {
        const packed = encodeNativeId(id);
        expect(packed).toMatch(/^[A-Za-z0-9_-]{22}$/);
        expect(decodeNativeId(packed)).toBe(id.toLowerCase());
      }),
    );
  });

  it.each([
    ['', ''],
    ['   ', ''],
    [' 123E4567-E89B-12D3-A456-426614174000 ', '123E4567-E89B-12D3-A456-426614174000'],
    // 22 characters, but the last one leaves bits set that no encoder writes.
    ['Ej5FZ-ibEtOkVkJmFBdAAB', 'Ej5FZ-ibEtOkVkJmFBdAAB'],
    ['Ej5FZ-ibEtOkVkJmFBdAA', 'Ej5FZ-ibEtOkVkJmFBdAA'],
    ['Ej5FZ+ibEtOkVkJmFBdAAA', 'Ej5FZ+ibEtOkVkJmFBdAAA'],
    ['invoice-42', 'invoice-42'],
  ])('leave %j as %j when it is not a short form', (value, expected) => {
    expect(decodeNativeId(value)).toBe(expected);
  });

  it('carry a segment of the identifier shape but not a UUID as it is', () => {
    const odd = 'abcdefabcdefabcdefabcdefabcdefabcdef';
    expect(isIdentifierSegment(odd)).toBe(true);
    expect(encodeNativeId(odd)).toBe(odd);
    expect(decodeNativeId(encodeNativeId(odd))).toBe(odd);
  });

  it.each([
    [INVOICE_ID, true],
    ['------------------------------------', true],
    ['123e4567-e89b-12d3-a456-42661417400', false],
    ['123e4567-e89b-12d3-a456-426614174000a', false],
    ['123g4567-e89b-12d3-a456-426614174000', false],
  ])('tell identifier segments: %s', (segment, expected) => {
    expect(isIdentifierSegment(segment)).toBe(expected);
  });
});
