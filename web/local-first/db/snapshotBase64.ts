/**
 * Base64 (standard alphabet, "=" padding) of UTF-8 text, for snapshots of many megabytes:
 * both directions run over typed arrays with a lookup table, so no call ever receives one
 * argument per byte and no string is built piece by piece.
 */

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const SYMBOL_CODES = Uint8Array.from(ALPHABET, (c) => c.charCodeAt(0));
const PAD = 0x3d;
const BLANK = -2;
const PADDING = -3;
const NOT_BASE64 = -1;
const SEXTETS = (() => {
  const table = new Int8Array(256).fill(NOT_BASE64);
  SYMBOL_CODES.forEach((code, value) => (table[code] = value));
  for (const c of ' \t\n\r\f\v') table[c.charCodeAt(0)] = BLANK;
  table[PAD] = PADDING;
  return table;
})();

export const INVALID_BASE64_TEXT = 'Stored shop data is not valid Base64';
export const INVALID_UTF8_TEXT = 'Stored shop data is not valid UTF-8 text';

export function bytesToBase64(bytes: Uint8Array): string {
  const out = new Uint8Array(Math.ceil(bytes.length / 3) * 4);
  const whole = bytes.length - (bytes.length % 3);
  let o = 0;
  for (let i = 0; i < whole; i += 3) {
    const v = ((bytes[i] as number) << 16) | ((bytes[i + 1] as number) << 8) | (bytes[i + 2] as number);
    out[o++] = SYMBOL_CODES[v >>> 18] as number;
    out[o++] = SYMBOL_CODES[(v >>> 12) & 63] as number;
    out[o++] = SYMBOL_CODES[(v >>> 6) & 63] as number;
    out[o++] = SYMBOL_CODES[v & 63] as number;
  }
  const rest = bytes.length - whole;
  if (rest > 0) {
    const v = ((bytes[whole] as number) << 16) | (rest === 2 ? (bytes[whole + 1] as number) << 8 : 0);
    out[o++] = SYMBOL_CODES[v >>> 18] as number;
    out[o++] = SYMBOL_CODES[(v >>> 12) & 63] as number;
    out[o++] = rest === 2 ? (SYMBOL_CODES[(v >>> 6) & 63] as number) : PAD;
    out[o++] = PAD;
  }
  // Every byte is an ASCII symbol, which a single-byte decoding turns into the same text.
  return new TextDecoder('latin1').decode(out);
}

/** Decodes standard Base64; blanks and line breaks are ignored, padding is optional. */
export function base64ToBytes(text: string): Uint8Array {
  const out = new Uint8Array(Math.floor((text.length * 3) / 4) + 3);
  let acc = 0;
  let bits = 0;
  let o = 0;
  let symbols = 0;
  let padding = 0;
  for (let i = 0; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    const sextet = code < 256 ? (SEXTETS[code] as number) : NOT_BASE64;
    if (sextet >= 0) {
      if (padding > 0) throw new Error(INVALID_BASE64_TEXT);
      acc = ((acc << 6) | sextet) & 0xffffff;
      bits += 6;
      symbols += 1;
      if (bits >= 8) {
        bits -= 8;
        out[o++] = (acc >>> bits) & 0xff;
      }
    } else if (sextet === PADDING) {
      padding += 1;
      if (padding > 2) throw new Error(INVALID_BASE64_TEXT);
    } else if (sextet !== BLANK) {
      throw new Error(INVALID_BASE64_TEXT);
    }
  }
  if (symbols % 4 === 1) throw new Error(INVALID_BASE64_TEXT);
  return out.subarray(0, o);
}

/** The web view's own Base64 of a byte array, where it has one (a native pass, no table lookups in script). */
type NativeToBase64 = (this: Uint8Array) => string;
const nativeToBase64 = (Uint8Array.prototype as unknown as { toBase64?: NativeToBase64 }).toBase64;

export function utf8ToBase64(text: string): string {
  const bytes = new TextEncoder().encode(text);
  return typeof nativeToBase64 === 'function' ? nativeToBase64.call(bytes) : bytesToBase64(bytes);
}

export function base64ToUtf8(text: string): string {
  const bytes = base64ToBytes(text);
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    throw new Error(INVALID_UTF8_TEXT);
  }
}

/**
 * The text of a `load_shop_db` answer: one that begins with "{" after blanks is JSON text as
 * it stands (an older store answered plain text), anything else is Base64 of UTF-8.
 */
export function decodeStoredSnapshotText(answer: string): string {
  return answer.trimStart().startsWith('{') ? answer : base64ToUtf8(answer);
}
