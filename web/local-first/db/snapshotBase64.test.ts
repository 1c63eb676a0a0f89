import { describe, expect, it } from 'vitest';
import { base64ToBytes, base64ToUtf8, decodeStoredSnapshotText, utf8ToBase64 } from './snapshotBase64';

describe('snapshot Base64', () => {
  it('encodes multi-megabyte text exactly as the standard alphabet with padding', () => {
    // Hindi, rupee signs and emoji spread the UTF-8 sequences over the slice borders.
    const line = 'नमस्ते ₹1,299.50 चावल 🍚 "quoted" \\ / + = ';
    const text = line.repeat(Math.ceil(3_000_000 / line.length)).slice(0, 3_000_001);
    const encoded = utf8ToBase64(text);
    expect(encoded).toBe(Buffer.from(text, 'utf8').toString('base64'));
    expect(base64ToUtf8(encoded)).toBe(text);
  }, 20_000);

  it.each([
    ['padded', 'YWI=', 'ab'],
    ['unpadded', 'YWI', 'ab'],
    ['with blanks and line breaks', 'YW\nJj\r\n ZA==', 'abcd'],
    ['empty', '', ''],
  ])('decodes %s text', (_what, text, expected) => {
    expect(base64ToUtf8(text)).toBe(expected);
  });

  it.each([
    ['a character outside the alphabet', 'YW*j'],
    ['a lone trailing character', 'YWJjZ'],
    ['padding in the middle', 'YW=jZA=='],
  ])('refuses %s', (_what, text) => {
    expect(() => base64ToBytes(text)).toThrow('Stored shop data is not valid Base64');
  });

  it('refuses bytes that are not UTF-8', () => {
    expect(() => base64ToUtf8(Buffer.from([0x7b, 0xff, 0x7d]).toString('base64'))).toThrow(
      'Stored shop data is not valid UTF-8 text',
    );
  });

  it('takes an answer that begins with "{" after blanks as JSON text as it stands', () => {
    expect(decodeStoredSnapshotText('  \n{"version":1}')).toBe('  \n{"version":1}');
    expect(decodeStoredSnapshotText(utf8ToBase64('{"version":1}'))).toBe('{"version":1}');
  });
});
